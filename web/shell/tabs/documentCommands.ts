// The Book tab's document commands: a new document or sub-document of the
// active one, and deleting the active document after asking.
import { bookStore, flattenDocuments } from "../../book";
import { uiState } from "../../editor";
import type { Announce, HostAdapter } from "../../host";
import { formatMessage } from "../../i18n";
import { panelLayout } from "../../panels";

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
  const count = flattenDocuments(node.children).length;
  const question =
    count > 0
      ? formatMessage(
          "book.deleteDocumentWithChildren",
          'Delete "{name}" and its {count, plural, one {# sub-document} other {# sub-documents}}? This cannot be undone.',
          { name, count },
        )
      : formatMessage("book.deleteDocument", 'Delete "{name}"? This cannot be undone.', { name });
  const title = formatMessage("book.deleteDocumentTitle", "Delete Document");
  if (!(await host.dialogs.confirm(question, title, { destructive: true }))) return;
  if (!bookStore.deleteDocument(id)) return;
  announce(formatMessage("announce.documentDeleted", "Deleted: {name}", { name }));
}
