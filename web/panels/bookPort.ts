// What the documents and structure panels need of the book store. The shell
// hands them the real store when it makes the panels; tests a small one.
import type { ReadonlySignal } from "@preact/signals";
import type { Book, BookStore, DocumentNode, DocumentView, MoveDirection } from "../book";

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

/** The active document: the one named by the active id, else the first top-level one. */
export function activeNodeOf(store: Pick<DocumentStore, "book" | "activeDocId">): DocumentNode | null {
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

/** What the shell hands the documents and structure panels when it makes them. */
export interface DocumentPanelsSource {
  store: DocumentStore;
  /** The name of an archetype for the badge on a document; its id until the import subsystem supplies names. */
  archetypeName?: (id: string) => string;
}

/** What the Source panel needs of the book store. */
type SourceImageStore = Pick<
  BookStore,
  "book" | "activeDocId" | "assets" | "setSourceImage" | "removeSourceImage" | "rotateSourceImage" | "sourceImageUrl"
>;

/** An image ready to be stored as a document's source. */
export interface PreparedImage {
  bytes: Uint8Array;
  mime: string;
  width: number;
  height: number;
}

/** What the shell hands the Source panel: the book store and the image normalisation of the import subsystem. */
export interface SourcePanelSource {
  store: SourceImageStore;
  /** Scales and re-encodes an image for storing; fails with a message meant for the user. */
  normalise(bytes: Uint8Array, mime: string | null): Promise<PreparedImage>;
}
