// What the documents and structure panels need of the book store. The shell
// binds the real store at start-up; tests bind a small one of their own.
import type { ReadonlySignal } from "@preact/signals";
import type { Book, DocumentNode, DocumentView, MoveDirection } from "../book";

export interface DocumentStore {
  readonly book: ReadonlySignal<Book>;
  readonly activeDocId: ReadonlySignal<string>;
  readonly document: ReadonlySignal<DocumentView>;
  /** Adds an empty document; "" when the parent or anchor does not exist. */
  addDocument(place: { parentId?: string; afterId?: string }): string;
  setActiveDocument(id: string): void;
  renameDocument(id: string, name: string): void;
  deleteDocument(id: string): boolean;
  moveDocument(id: string, direction: MoveDirection): boolean;
  canMoveDocument(id: string, direction: MoveDirection): boolean;
}

let bound: DocumentStore | null = null;

export function bindDocumentStore(store: DocumentStore): void {
  bound = store;
}

export function documentStore(): DocumentStore {
  if (!bound) throw new Error("No book store bound to the panels");
  return bound;
}

/** The active document: the one named by the active id, else the first top-level one. */
export function activeNodeOf(store: DocumentStore): DocumentNode | null {
  const documents = store.book.value.documents;
  const id = store.activeDocId.value;
  const find = (list: DocumentNode[]): DocumentNode | null => {
    for (const node of list) {
      if (node.id === id) return node;
      const found = find(node.children);
      if (found) return found;
    }
    return null;
  };
  return find(documents) ?? documents[0] ?? null;
}

// The archetype badge names the archetype; the import subsystem supplies the names.
let archetypeName: (id: string) => string = (id) => id;

export function setArchetypeNameLookup(lookup: (id: string) => string): void {
  archetypeName = lookup;
}

export function archetypeLabel(id: string): string {
  return archetypeName(id);
}
