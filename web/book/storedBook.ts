// The autosave's records of the open book: written from it as plain data, and
// read back as outside input: any part of a record may be of the wrong type,
// shared, repeated or cyclic (structured clones keep cycles), and reading it must
// still end and keep every intact document.
import type { AutosaveSnapshot, SkeletonNode, StoredAsset, StoredBook, StoredDocument, StoredRow } from "./autosave";
import { copySource } from "./documentTree";
import { newRowId } from "./ids";
import { BOOK_FORMAT, BOOK_VERSION, flattenDocuments, type Book, type DocumentNode, type PageLayout, type Row, type SourceImage } from "./model";

/** What the autosave remembers of the book file beside the rows. */
export interface FileState {
  modified: boolean;
  filePath: string | null;
}

export function sameFileState(a: FileState, b: FileState): boolean {
  return a.modified === b.modified && a.filePath === b.filePath;
}

function plainLayout(layout: PageLayout): PageLayout {
  const [t, r, b, l] = layout.margins;
  return { pageSize: layout.pageSize, orientation: layout.orientation, margins: [t, r, b, l], maxCharsPerLine: layout.maxCharsPerLine };
}

function skeletonOf(nodes: DocumentNode[]): SkeletonNode[] {
  return nodes.map((node) => {
    const s: SkeletonNode = { id: node.id, name: node.name, children: skeletonOf(node.children) };
    if (node.source) s.source = copySource(node.source);
    if (node.archetypeId !== undefined) s.archetypeId = node.archetypeId;
    return s;
  });
}

export function storedBookOf(book: Book, activeDocId: string, state: FileState): StoredBook {
  return {
    format: BOOK_FORMAT,
    version: BOOK_VERSION,
    name: book.name,
    author: book.author,
    ...(book.translatorId !== undefined ? { translatorId: book.translatorId } : {}),
    layout: plainLayout(book.layout),
    documents: skeletonOf(book.documents),
    activeDocId,
    ...(state.modified ? { modified: true } : {}),
    ...(state.filePath !== null ? { filePath: state.filePath } : {}),
  };
}

export function storedDocumentOf(node: DocumentNode): StoredDocument {
  const items = new Array<StoredRow>(node.items.length);
  for (let i = 0; i < node.items.length; i++) {
    const row = node.items[i]!;
    const stored: StoredRow = { type: row.type, data: row.data };
    if (row.comment !== undefined) stored.comment = row.comment;
    items[i] = stored;
  }
  return { id: node.id, items };
}

/** The whole book as the autosave keeps it: the book record, every document's rows, every image. */
export function snapshotOf(book: Book, activeDocId: string, state: FileState, assets: StoredAsset[]): AutosaveSnapshot {
  return {
    book: storedBookOf(book, activeDocId, state),
    documents: flattenDocuments(book.documents).map(storedDocumentOf),
    assets,
  };
}

/** A stored document's rows, each with a new id; entries that are not rows are skipped. */
export function rowsFromStored(doc: StoredDocument | null): Row[] {
  if (!doc || !Array.isArray(doc.items)) return [];
  const rows: Row[] = [];
  for (const item of doc.items) {
    if (!item || typeof item.type !== "string" || typeof item.data !== "string") continue;
    const row: Row = { id: newRowId(), type: item.type, data: item.data };
    if (typeof item.comment === "string") row.comment = item.comment;
    rows.push(row);
  }
  return rows;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored fields, each read as "not modified, no path" when absent or of the wrong type. */
export function fileStateOf(stored: unknown): FileState {
  if (!isRecord(stored)) return { modified: false, filePath: null };
  const path = stored.filePath;
  return { modified: stored.modified === true, filePath: typeof path === "string" && path !== "" ? path : null };
}

const ROTATIONS: readonly number[] = [0, 90, 180, 270];

/** A stored source; its image type is left empty when not a text, for the stored image to give it. */
function sourceOf(value: unknown): SourceImage | undefined {
  if (!isRecord(value) || typeof value.assetId !== "string") return undefined;
  const size = (n: unknown) => (typeof n === "number" && Number.isFinite(n) && n >= 0 ? n : 0);
  const source: SourceImage = {
    assetId: value.assetId,
    mime: typeof value.mime === "string" ? value.mime : "",
    width: size(value.width),
    height: size(value.height),
    rotation: (ROTATIONS.includes(value.rotation as number) ? value.rotation : 0) as SourceImage["rotation"],
  };
  if (typeof value.name === "string") source.name = value.name;
  return source;
}

/**
 * The document tree of a stored skeleton, without rows. Each id is taken once: a
 * repeated id, a node met again and a node inside its own sub-tree are skipped,
 * and sub-documents of a skipped entry not met yet take its place. Each stored
 * child list is walked at most once, so any stored graph is read in bounded time.
 */
export function treeFromSkeleton(roots: unknown, repairs: string[]): DocumentNode[] {
  const top: DocumentNode[] = [];
  if (roots === undefined || roots === null) return top;
  if (!Array.isArray(roots)) {
    repairs.push("the document list is not a list; its documents were looked up by their records");
    return top;
  }
  const seen = new Set<string>();
  const walked = new Set<unknown[]>([roots]);
  const stack: { list: unknown[]; at: number; into: DocumentNode[] }[] = [{ list: roots, at: 0, into: top }];
  const descend = (children: unknown, into: DocumentNode[]) => {
    if (!Array.isArray(children) || walked.has(children)) return;
    walked.add(children);
    stack.push({ list: children, at: 0, into });
  };
  while (stack.length > 0) {
    const frame = stack[stack.length - 1]!;
    if (frame.at >= frame.list.length) {
      stack.pop();
      continue;
    }
    const entry = frame.list[frame.at++];
    if (!isRecord(entry) || typeof entry.id !== "string") {
      repairs.push("a document entry without an id was skipped");
      continue;
    }
    if (seen.has(entry.id)) {
      repairs.push(`document ${entry.id} appears more than once; the repeat was skipped`);
      descend(entry.children, frame.into);
      continue;
    }
    seen.add(entry.id);
    const node: DocumentNode = { id: entry.id, name: typeof entry.name === "string" ? entry.name : "", items: [], children: [] };
    const source = sourceOf(entry.source);
    if (source) node.source = source;
    if (typeof entry.archetypeId === "string") node.archetypeId = entry.archetypeId;
    frame.into.push(node);
    descend(entry.children, node.children);
  }
  return top;
}
