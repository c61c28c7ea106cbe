// The book's document tree: looking documents up by id, copying the tree, and
// the places where documents are added, removed and moved. These change the
// tree in place; the book store marks and publishes what changed.
import { defaultDocumentName } from "../i18n";
import { createDocumentNode, locateDocument, walkDocuments, type DocumentNode, type Row, type SourceImage } from "./model";

export type MoveDirection = "up" | "down" | "indent" | "outdent";

/** Documents by id, built on first look-up and again when the tree is replaced or changed. */
export class DocumentIndex {
  private byId: Map<string, DocumentNode> | null = null;
  private indexedTree: DocumentNode[] | null = null;

  find(tree: DocumentNode[], id: string): DocumentNode | undefined {
    if (this.indexedTree !== tree || !this.byId) {
      const byId = new Map<string, DocumentNode>();
      walkDocuments(tree, (node) => byId.set(node.id, node));
      this.byId = byId;
      this.indexedTree = tree;
    }
    return this.byId.get(id);
  }

  /** The tree changed in place: documents were added, removed or moved. */
  invalidate(): void {
    this.byId = null;
  }
}

function copyRow(row: Row): Row {
  const copy: Row = { id: row.id, type: row.type, data: row.data };
  if (row.comment !== undefined) copy.comment = row.comment;
  return copy;
}

export function copySource(source: SourceImage): SourceImage {
  const copy: SourceImage = {
    assetId: source.assetId,
    mime: source.mime,
    width: source.width,
    height: source.height,
    rotation: source.rotation,
  };
  if (source.name !== undefined) copy.name = source.name;
  return copy;
}

/** A deep copy: rows and sources included, so the copy shares nothing with the original. */
export function copyTree(nodes: DocumentNode[]): DocumentNode[] {
  return nodes.map((node) => {
    const copy: DocumentNode = { id: node.id, name: node.name, items: node.items.map(copyRow), children: copyTree(node.children) };
    if (node.source) copy.source = copySource(node.source);
    if (node.archetypeId !== undefined) copy.archetypeId = node.archetypeId;
    return copy;
  });
}

/**
 * Where a new document goes: as the last child of `parentId`, else right after
 * `afterId`, else at the end of the top level. Null when the named document is missing.
 */
export function placeForNewDocument(
  documents: DocumentNode[],
  find: (id: string) => DocumentNode | undefined,
  parentId?: string,
  afterId?: string,
): { siblings: DocumentNode[]; index: number } | null {
  if (parentId !== undefined) {
    const parent = find(parentId);
    return parent ? { siblings: parent.children, index: parent.children.length } : null;
  }
  if (afterId !== undefined) {
    const at = locateDocument(documents, afterId);
    return at ? { siblings: at.siblings, index: at.index + 1 } : null;
  }
  return { siblings: documents, index: documents.length };
}

export interface Removal {
  /** The removed document; its sub-documents went with it. */
  removed: DocumentNode;
  /** The new empty document that keeps the book from having none, when one was needed. */
  fresh: DocumentNode | null;
  /** The document to make active when the active one went: the next sibling, the previous one, the parent, the first. */
  successor: DocumentNode;
}

/** Removes a document with its sub-documents; null when the id names none. */
export function removeFromTree(documents: DocumentNode[], id: string): Removal | null {
  const at = locateDocument(documents, id);
  if (!at) return null;
  const [removed] = at.siblings.splice(at.index, 1);
  let fresh: DocumentNode | null = null;
  if (documents.length === 0) {
    fresh = createDocumentNode(defaultDocumentName(1));
    documents.push(fresh);
  }
  const successor = at.siblings[at.index] ?? at.siblings[at.index - 1] ?? at.parent ?? documents[0]!;
  return { removed: removed!, fresh, successor };
}

export function canMoveInTree(documents: DocumentNode[], id: string, direction: MoveDirection): boolean {
  const at = locateDocument(documents, id);
  if (!at) return false;
  switch (direction) {
    case "up":
    case "indent":
      return at.index > 0;
    case "down":
      return at.index < at.siblings.length - 1;
    case "outdent":
      return at.parent !== null;
  }
}

/** Moves a document with its sub-documents; false with nothing changed when the move is not possible. */
export function moveInTree(documents: DocumentNode[], id: string, direction: MoveDirection): boolean {
  if (!canMoveInTree(documents, id, direction)) return false;
  const { siblings, index, parent } = locateDocument(documents, id)!;
  const [node] = siblings.splice(index, 1);
  switch (direction) {
    case "up":
      siblings.splice(index - 1, 0, node!);
      break;
    case "down":
      siblings.splice(index + 1, 0, node!);
      break;
    case "indent":
      siblings[index - 1]!.children.push(node!);
      break;
    case "outdent": {
      const p = locateDocument(documents, parent!.id)!;
      p.siblings.splice(p.index + 1, 0, node!);
      break;
    }
  }
  return true;
}
