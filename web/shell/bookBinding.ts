// The documents and structure panels reach the book store through this port.
import type { BookStore } from "../book";
import type { DocumentStore } from "../panels";

export function documentStoreOf(bookStore: BookStore): DocumentStore {
  return {
    book: bookStore.book,
    activeDocId: bookStore.activeDocId,
    document: bookStore.document,
    addDocument: ({ parentId, afterId }) => bookStore.addDocument(undefined, parentId, afterId),
    setActiveDocument: (id) => bookStore.setActiveDocument(id),
    renameDocument: (id, name) => bookStore.renameDocument(id, name),
    deleteDocument: (id) => bookStore.deleteDocument(id),
    moveDocument: (id, direction) => bookStore.moveDocument(id, direction),
    canMoveDocument: (id, direction) => bookStore.canMoveDocument(id, direction),
  };
}
