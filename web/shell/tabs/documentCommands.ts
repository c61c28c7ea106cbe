// The Book tab's document commands: a new document or sub-document of the
// active one, and deleting the active document after asking.
import { bookStore } from "../../book";
import { uiState } from "../../editor";
import type { Announce, HostAdapter } from "../../host";
import { formatMessage } from "../../i18n";
import { confirmDocumentDeletion, panelLayout } from "../../panels";

/** Adds an empty document after the active one, or as its last sub-document. */
export function addDocumentCommand(announce: Announce, asChild: boolean): void {
  uiState.exitEdit("none");
  const active = bookStore.activeNode.id;
  const id = asChild ? bookStore.addDocument(undefined, active) : bookStore.addDocument(undefined, undefined, active);
  if (!id) return;
  bookStore.setActiveDocument(id);
  panelLayout.open("documents");
  announce(formatMessage("announce.documentAdded", "Document added"));
}

/** Deletes the active document with all its sub-documents once the user agrees. */
export async function deleteDocumentCommand(host: HostAdapter, announce: Announce): Promise<void> {
  uiState.exitEdit("none");
  const node = bookStore.activeNode;
  const { id, name } = node;
  if (!(await confirmDocumentDeletion(host, node))) return;
  if (!bookStore.deleteDocument(id)) return;
  announce(formatMessage("announce.documentDeleted", "Deleted: {name}", { name }));
}
