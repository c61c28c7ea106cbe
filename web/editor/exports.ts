// What the editor hands the export runner and the emboss flow: the open book,
// the user's scope and the active translator, read once when an export starts.
import { bookStore } from "../book";
import { resolveTranslator, translatorRegistry } from "../braille";
import { exportContext, type ExportRequest } from "../output";
import { uiState } from "./uiState";

export function currentExportRequest(): ExportRequest {
  return {
    ...exportContext(resolveTranslator(uiState.activeTranslatorId.peek(), translatorRegistry)),
    book: bookStore.book.peek(),
    activeDocumentId: bookStore.activeDocId.peek(),
    scope: uiState.exportScope.peek(),
  };
}

/** Prints the editor itself; the stylesheet's print rules lay the rows out. */
export function printEditorView(): void {
  uiState.exitEdit("none");
  if (typeof window !== "undefined" && typeof window.print === "function") window.print();
}
