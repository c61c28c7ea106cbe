// Helpers shared by this folder's component tests.
import { signal } from "@preact/signals";
import { createBook, createDocumentNode, findDocument, locateDocument, type Book, type DocumentNode, type DocumentView, type MoveDirection } from "../book";
import type { HostAdapter } from "../host";
import type { DocumentStore } from "./bookPort";

/** A small in-memory document store with the book store's tree semantics. */
export function memoryStore(documents: DocumentNode[]): DocumentStore & { bookSignal: ReturnType<typeof signal<Book>> } {
  const bookSignal = signal<Book>({ ...createBook(), documents });
  const activeDocId = signal(documents[0]?.id ?? "");
  const view = (): DocumentView => {
    const b = bookSignal.value;
    const node = findDocument(b.documents, activeDocId.value) ?? b.documents[0];
    return { format: b.format, version: b.version, name: b.name, author: b.author, layout: b.layout, items: node?.items ?? [] };
  };
  const document = signal<DocumentView>(view());
  const touch = () => {
    bookSignal.value = { ...bookSignal.value };
    document.value = view();
  };
  let counter = documents.length;
  return {
    bookSignal,
    book: bookSignal,
    activeDocId,
    document,
    addDocument({ parentId, afterId }) {
      const node = createDocumentNode(`Document ${++counter}`);
      const anchor = parentId ?? afterId;
      if (anchor && !findDocument(bookSignal.value.documents, anchor)) return "";
      if (parentId) findDocument(bookSignal.value.documents, parentId)!.children.push(node);
      else if (afterId) {
        const at = locateDocument(bookSignal.value.documents, afterId)!;
        at.siblings.splice(at.index + 1, 0, node);
      } else bookSignal.value.documents.push(node);
      touch();
      return node.id;
    },
    setActiveDocument(id) {
      activeDocId.value = id;
      document.value = view();
    },
    renameDocument(id, name) {
      const node = findDocument(bookSignal.value.documents, id);
      if (node && node.name !== name) {
        node.name = name;
        touch();
      }
    },
    deleteDocument(id) {
      const at = locateDocument(bookSignal.value.documents, id);
      if (!at) return false;
      at.siblings.splice(at.index, 1);
      activeDocId.value = (at.siblings[at.index] ?? at.siblings[at.index - 1] ?? at.parent ?? bookSignal.value.documents[0]).id;
      touch();
      return true;
    },
    canMoveDocument(id: string, direction: MoveDirection) {
      const at = locateDocument(bookSignal.value.documents, id);
      if (!at) return false;
      if (direction === "up" || direction === "indent") return at.index > 0;
      if (direction === "down") return at.index < at.siblings.length - 1;
      return at.parent !== null;
    },
    moveDocument(id: string, direction: MoveDirection) {
      if (!this.canMoveDocument(id, direction)) return false;
      const at = locateDocument(bookSignal.value.documents, id)!;
      const [node] = at.siblings.splice(at.index, 1);
      if (direction === "up") at.siblings.splice(at.index - 1, 0, node);
      else if (direction === "down") at.siblings.splice(at.index + 1, 0, node);
      else if (direction === "indent") at.siblings[at.index - 1].children.push(node);
      else {
        const parentAt = locateDocument(bookSignal.value.documents, at.parent!.id)!;
        parentAt.siblings.splice(parentAt.index + 1, 0, node);
      }
      touch();
      return true;
    },
  };
}

export function doc(name: string, children: DocumentNode[] = []): DocumentNode {
  return { ...createDocumentNode(name), children };
}

export function fakeHost(answers: boolean[] = []): HostAdapter & { questions: [string, string][] } {
  const questions: [string, string][] = [];
  return {
    questions,
    fileSystem: {
      canWritePaths: true,
      openFile: async () => null,
      openFiles: async () => [],
      saveFile: async () => null,
      readFile: async () => new Uint8Array(),
      writeFile: async () => {},
    },
    printers: [],
    clipboard: { writeText: async () => {}, readText: async () => "" },
    dialogs: {
      confirm: async (message, title) => {
        questions.push([message, title]);
        return answers.shift() ?? false;
      },
      alert: async () => {},
    },
    loadFont: async () => new Uint8Array(),
  };
}

export const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
