// The question before a document and its sub-documents are deleted, asked
// alike by the documents panel and the Book tab.
import type { DocumentNode } from "../book";
import type { HostAdapter } from "../host";
import { formatMessage } from "../i18n";

function countDescendants(node: DocumentNode): number {
  return node.children.reduce((sum, child) => sum + 1 + countDescendants(child), 0);
}

/** True when the user agrees to delete the document; Return answers no. */
export function confirmDocumentDeletion(host: Pick<HostAdapter, "dialogs">, node: DocumentNode): Promise<boolean> {
  const { name } = node;
  const count = countDescendants(node);
  const question =
    count > 0
      ? formatMessage(
          "book.deleteDocumentWithChildren",
          'Delete "{name}" and its {count, plural, one {# sub-document} other {# sub-documents}}? This cannot be undone.',
          { name, count },
        )
      : formatMessage("book.deleteDocument", 'Delete "{name}"? This cannot be undone.', { name });
  return host.dialogs.confirm(question, formatMessage("book.deleteDocumentTitle", "Delete Document"), { destructive: true });
}
