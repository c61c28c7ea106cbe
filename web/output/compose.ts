// Turns the user's export scope into one document view and a file base name.
import { BOOK_FORMAT, findDocument, walkDocuments, type Book, type DocumentNode, type DocumentView, type Row } from "../book";

/** Which documents exports, printing, embossing and the preview work on. */
export type ExportScope = { kind: "book" } | { kind: "current" } | { kind: "selection"; ids: string[] };

/** The open book, its active document and the user's export scope. */
export interface ExportSource {
  book: Book;
  activeDocumentId: string | null;
  scope: ExportScope;
}

let separatorCounter = 0;

function separatorRow(): Row {
  separatorCounter += 1;
  return { id: "sep-" + separatorCounter, type: "page-break", data: "" };
}

/** A text that can start a file name; letters outside ASCII stay. */
export function exportBaseName(text: string): string {
  return (text === "" ? "document" : text).replace(/[^\p{L}\p{N}_-]+/gu, "_");
}

export const ExportComposer = {
  compose(book: Book, ids?: readonly string[] | null, name?: string): DocumentView {
    const wanted = ids ? new Set(ids) : null;
    const taken: DocumentNode[] = [];
    walkDocuments(book.documents, (node) => {
      if ((!wanted || wanted.has(node.id)) && node.items.length > 0) taken.push(node);
    });
    const items: Row[] = [];
    taken.forEach((doc, i) => {
      if (i > 0) items.push(separatorRow());
      for (const row of doc.items) items.push(row);
    });
    return {
      format: BOOK_FORMAT,
      version: "1.0",
      name: name ?? book.name,
      author: book.author,
      layout: book.layout,
      items,
    };
  },

  resolve(book: Book, activeDocumentId: string | null | undefined, scope: ExportScope): { doc: DocumentView; baseName: string } {
    const bookBase = exportBaseName(book.name);
    if (scope.kind === "current") {
      const active = activeDocumentId ? findDocument(book.documents, activeDocumentId) : null;
      const n = active?.name ?? "";
      const doc = ExportComposer.compose(book, activeDocumentId ? [activeDocumentId] : [], n === "" ? book.name : n);
      return { doc, baseName: bookBase + "_" + exportBaseName(n) };
    }
    if (scope.kind === "selection") {
      return { doc: ExportComposer.compose(book, scope.ids, book.name), baseName: bookBase + "_selection" };
    }
    return { doc: ExportComposer.compose(book, null), baseName: bookBase };
  },
};

/** The view and base name every export, the emboss flow and the preview work on. */
export function resolveExportScope(source: ExportSource): { doc: DocumentView; baseName: string } {
  return ExportComposer.resolve(source.book, source.activeDocumentId, source.scope);
}
