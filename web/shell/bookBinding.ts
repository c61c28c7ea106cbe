// The documents and structure panels reach the book store through this binding.
import { bookStore } from "../book";
import { bindDocumentStore } from "../panels";

export function bindPanelsToBookStore(): void {
  bindDocumentStore({
    book: bookStore.book,
    activeDocId: bookStore.activeDocId,
    document: bookStore.document,
    addDocument: ({ parentId, afterId }) => bookStore.addDocument(undefined, parentId, afterId),
    setActiveDocument: (id) => bookStore.setActiveDocument(id),
    renameDocument: (id, name) => bookStore.renameDocument(id, name),
    deleteDocument: (id) => bookStore.deleteDocument(id),
    moveDocument: (id, direction) => bookStore.moveDocument(id, direction),
    canMoveDocument: (id, direction) => bookStore.canMoveDocument(id, direction),
  });
}
