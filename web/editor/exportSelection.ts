// The "selection" export scope: which documents the picker starts with, and
// what confirming it does.
import { bookStore } from "../book";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { pickDocuments } from "../output";
import { refocusActiveCell } from "./cellFocus";
import { uiState } from "./uiState";

export type PickDocuments = typeof pickDocuments;

/** The scope's documents when it is a selection, else the active document. */
function pickerInitialIds(): string[] {
  const scope = uiState.exportScope.value;
  return scope.kind === "selection" ? [...scope.ids] : [bookStore.activeDocId.value];
}

/**
 * Opens the document picker; confirming makes its documents the export scope
 * and says how many, cancelling leaves the scope as it was.
 */
export async function selectDocumentsForExport(announce: Announce, pick: PickDocuments = pickDocuments): Promise<void> {
  const ids = await pick(bookStore.book.value.documents, pickerInitialIds());
  // The picker hands the focus back to the ribbon's list that opened it: typing goes on in the row.
  refocusActiveCell();
  if (ids === null) return;
  uiState.setExportScope({ kind: "selection", ids });
  announce(
    formatMessage("announce.documentsSelectedForExport", "{count, plural, one {# document} other {# documents}} selected for export", {
      count: ids.length,
    }),
  );
}
