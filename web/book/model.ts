// The in-memory shape of a book and the walks over its document tree.
import { newDocumentId } from "./ids";

export const BOOK_FORMAT = "Quillet";
export const BOOK_VERSION = "1.0";

export type PageSize = "A4" | "A5" | "Letter";
export type Orientation = "portrait" | "landscape";

export interface PageLayout {
  pageSize: PageSize;
  orientation: Orientation;
  /** Millimetres: top, right, bottom, left. */
  margins: [number, number, number, number];
  /** Cells per line at most; 0 = as many as fit. */
  maxCharsPerLine: number;
}

export interface Row {
  id: string;
  type: string;
  data: string;
  comment?: string;
}

export interface SourceImage {
  assetId: string;
  mime: string;
  width: number;
  height: number;
  rotation: 0 | 90 | 180 | 270;
  name?: string;
}

export interface DocumentNode {
  id: string;
  name: string;
  items: Row[];
  children: DocumentNode[];
  source?: SourceImage;
  archetypeId?: string;
}

export interface Book {
  format: string;
  version: string;
  name: string;
  author: string;
  translatorId?: string;
  layout: PageLayout;
  documents: DocumentNode[];
}

export interface Asset {
  id: string;
  mime: string;
  blob: Blob;
  url: string;
}

/** What the editor, pagination and exporters read: one document or a composition. */
export interface DocumentView {
  format: string;
  version: string;
  name: string;
  author: string;
  layout: PageLayout;
  items: Row[];
}

export function defaultPageLayout(): PageLayout {
  return { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 };
}

export function createDocumentNode(name = "Document 1"): DocumentNode {
  return { id: newDocumentId(), name, items: [], children: [] };
}

export function createBook(): Book {
  return {
    format: BOOK_FORMAT,
    version: BOOK_VERSION,
    name: "Untitled",
    author: "",
    layout: defaultPageLayout(),
    documents: [createDocumentNode("Document 1")],
  };
}

export function walkDocuments(
  documents: DocumentNode[],
  visit: (node: DocumentNode, parent: DocumentNode | null, depth: number) => void,
): void {
  const walk = (list: DocumentNode[], parent: DocumentNode | null, depth: number) => {
    for (const node of list) {
      visit(node, parent, depth);
      walk(node.children, node, depth + 1);
    }
  };
  walk(documents, null, 0);
}

export function flattenDocuments(documents: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  walkDocuments(documents, (node) => out.push(node));
  return out;
}

export function findDocument(documents: DocumentNode[], id: string): DocumentNode | null {
  for (const node of documents) {
    if (node.id === id) return node;
    const found = findDocument(node.children, id);
    if (found) return found;
  }
  return null;
}

export interface DocumentLocation {
  siblings: DocumentNode[];
  index: number;
  parent: DocumentNode | null;
}

export function locateDocument(documents: DocumentNode[], id: string): DocumentLocation | null {
  const search = (list: DocumentNode[], parent: DocumentNode | null): DocumentLocation | null => {
    for (let i = 0; i < list.length; i++) {
      const node = list[i]!;
      if (node.id === id) return { siblings: list, index: i, parent };
      const found = search(node.children, node);
      if (found) return found;
    }
    return null;
  };
  return search(documents, null);
}
