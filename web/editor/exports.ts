// What the editor hands the export runner and the emboss flow: the open book,
// the user's scope and the active translator, read once when an export starts.
import { bookStore } from "../book";
import { resolveTranslator, translatorRegistry } from "../braille";
import { exportContext, type ExportRequest } from "../output";
import { showEveryRow } from "./nearRows";
import { uiState } from "./uiState";

export function currentExportRequest(): ExportRequest {
  return {
    ...exportContext(resolveTranslator(uiState.activeTranslatorId.peek(), translatorRegistry)),
    book: bookStore.book.peek(),
    activeDocumentId: bookStore.activeDocId.peek(),
    scope: uiState.exportScope.peek(),
  };
}

/**
 * Prints the editor itself; the stylesheet's print rules lay the rows out. The
 * rows of blocks away from the view are put in the page for the print (the
 * grid renders them before the next task) and taken out once the page's print
 * call returns, which it does when the pages are drawn or the dialog cancelled.
 */
export function printEditorView(): Promise<void> {
  uiState.exitEdit("none");
  if (typeof window === "undefined" || typeof window.print !== "function") return Promise.resolve();
  showEveryRow(true);
  return new Promise((resolve, reject) =>
    setTimeout(() => {
      try {
        window.print();
        resolve();
      } catch (e) {
        reject(e);
      } finally {
        showEveryRow(false);
      }
    }, 0),
  );
}
