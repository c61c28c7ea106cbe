// The book file: a ZIP archive with "book.json" (deflated) and the source images (stored).
// Also reads a bare book JSON text and the older JSON shapes.
import { unzipSync, zipSync, type Zippable } from "fflate";
import { assetContentId, base64ToBytes, imageExtensionForMime, isSupportedImageMime } from "./assets";
import { newDocumentId, newRowId } from "./ids";
import { normalizePageLayout } from "./layout";
import { BOOK_FORMAT, BOOK_VERSION, walkDocuments, type Book, type DocumentNode, type Row, type SourceImage } from "./model";

const BOOK_FILE_VERSION = "2.0";
const BOOK_JSON_ENTRY = "book.json";

// An archive is outside input: no entry is inflated beyond these declared sizes.
const MAX_BOOK_JSON_BYTES = 256 * 1024 * 1024;
const MAX_IMAGE_ENTRY_BYTES = 128 * 1024 * 1024;
const MAX_ARCHIVE_CONTENT_BYTES = 1024 * 1024 * 1024;
/** The largest book file worth reading: a larger one holds more than the reader unpacks. */
export const MAX_BOOK_FILE_BYTES = MAX_ARCHIVE_CONTENT_BYTES;

export interface BookImage {
  id: string;
  mime: string;
  bytes: Uint8Array;
}

export interface BookReadResult {
  book: Book;
  assets: BookImage[];
  /** Image entry names the book refers to that the file does not hold. */
  warnings: string[];
  /** Rows that had to be repaired or were skipped, described for the user. */
  repairs: string[];
}

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);

function sourceEntry(source: SourceImage, file: string): Json {
  const entry: Json = { mime: source.mime, file, width: source.width, height: source.height, rotation: source.rotation };
  if (source.name) entry.name = source.name;
  return entry;
}

function rowEntry(row: Row): Json {
  const entry: Json = { type: row.type, data: row.data };
  if (row.comment !== undefined) entry.comment = row.comment;
  return entry;
}

function documentEntry(doc: DocumentNode, fileForAsset: (assetId: string) => string | undefined | null): Json {
  const entry: Json = { name: doc.name, items: doc.items.map(rowEntry) };
  if (doc.source) {
    const file = fileForAsset(doc.source.assetId);
    if (file) entry.sources = [sourceEntry(doc.source, file)];
  }
  if (doc.archetypeId) entry.archetype = doc.archetypeId;
  if (doc.children.length > 0) entry.children = doc.children.map((c) => documentEntry(c, fileForAsset));
  return entry;
}

function bookEntry(book: Book, fileForAsset: (assetId: string) => string | undefined | null): Json {
  const { pageSize, orientation, margins, maxCharsPerLine } = book.layout;
  const entry: Json = { format: BOOK_FORMAT, version: BOOK_FILE_VERSION, name: book.name, author: book.author };
  if (book.translatorId !== undefined) entry.translatorId = book.translatorId;
  entry.layout = { pageSize, orientation, margins, maxCharsPerLine };
  entry.documents = book.documents.map((d) => documentEntry(d, fileForAsset));
  return entry;
}

/** Reads a parsed book JSON value; `lookup` answers the bytes of an archive entry. */
function readBookValue(value: unknown, lookup: (name: string) => Uint8Array | undefined | null): BookReadResult {
  const root = isObject(value) ? value : undefined;
  const format = root?.format;
  if (format !== BOOK_FORMAT) throw new Error(`Unknown format: ${String(format)}`);
  const r = root!;

  const assets: BookImage[] = [];
  const assetIds = new Set<string>();
  const warnings: string[] = [];
  const repairs: string[] = [];

  const readSource = (raw: unknown): SourceImage | undefined => {
    if (!isObject(raw) || typeof raw.mime !== "string" || !isSupportedImageMime(raw.mime)) return undefined;
    let bytes: Uint8Array | undefined;
    if (typeof raw.file === "string") {
      bytes = lookup(raw.file) ?? undefined;
      if (!bytes) {
        if (!warnings.includes(raw.file)) warnings.push(raw.file);
        return undefined;
      }
    } else if (typeof raw.data === "string") {
      try {
        bytes = base64ToBytes(raw.data);
      } catch {
        return undefined;
      }
    } else {
      return undefined;
    }
    const id = assetContentId(bytes);
    if (!assetIds.has(id)) {
      assetIds.add(id);
      assets.push({ id, mime: raw.mime, bytes });
    }
    const size = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? Math.floor(v) : 0);
    const rotation = raw.rotation === 90 || raw.rotation === 180 || raw.rotation === 270 ? raw.rotation : 0;
    const source: SourceImage = { assetId: id, mime: raw.mime, width: size(raw.width), height: size(raw.height), rotation };
    if (typeof raw.name === "string" && raw.name !== "") source.name = raw.name;
    return source;
  };

  const readRows = (raw: unknown, where: string): Row[] => {
    if (!Array.isArray(raw)) return [];
    const rows: Row[] = [];
    raw.forEach((entry: unknown, i) => {
      const at = `${where}, row ${i + 1}`;
      if (!isObject(entry) || typeof entry.type !== "string" || entry.type === "") {
        repairs.push(`${at}: skipped, its type is not a text`);
        return;
      }
      let data: string;
      if (typeof entry.data === "string") data = entry.data;
      else if (entry.data === undefined || entry.data === null) {
        data = "";
        repairs.push(`${at}: missing content read as empty`);
      } else if (typeof entry.data === "number" || typeof entry.data === "boolean") {
        data = String(entry.data);
        repairs.push(`${at}: content read as text`);
      } else {
        repairs.push(`${at}: skipped, its content is not a text`);
        return;
      }
      const row: Row = { id: newRowId(), type: entry.type, data };
      if (typeof entry.comment === "string") row.comment = entry.comment;
      rows.push(row);
    });
    return rows;
  };

  const readDocument = (raw: unknown, position: number): DocumentNode => {
    const d = isObject(raw) ? raw : {};
    const name = typeof d.name === "string" ? d.name : `Document ${position}`;
    const node: DocumentNode = { id: newDocumentId(), name, items: readRows(d.items, `Document "${name}"`), children: [] };
    if (Array.isArray(d.children)) node.children = d.children.map((c: unknown, i) => readDocument(c, i + 1));
    const source = Array.isArray(d.sources) ? readSource(d.sources[0]) : undefined;
    if (source) node.source = source;
    if (typeof d.archetype === "string" && d.archetype !== "") node.archetypeId = d.archetype;
    return node;
  };

  const name = typeof r.name === "string" ? r.name : "Untitled";
  const book: Book = {
    format: BOOK_FORMAT,
    version: BOOK_VERSION,
    name,
    author: typeof r.author === "string" ? r.author : "",
    layout: normalizePageLayout(r.layout),
    documents: [],
  };
  if (typeof r.translatorId === "string") book.translatorId = r.translatorId;

  if (Array.isArray(r.documents) && r.documents.length > 0) {
    book.documents = r.documents.map((d: unknown, i) => readDocument(d, i + 1));
  } else {
    const older = "items" in r;
    const docName = older ? name : "Document 1";
    book.documents = [{ id: newDocumentId(), name: docName, items: readRows(r.items, `Document "${docName}"`), children: [] }];
  }
  return { book, assets, warnings, repairs };
}

/** Image entry names that a parsed book JSON value refers to. */
function referencedFiles(value: unknown): Set<string> {
  const names = new Set<string>();
  const visit = (list: unknown) => {
    if (!Array.isArray(list)) return;
    for (const d of list) {
      if (!isObject(d)) continue;
      const src = Array.isArray(d.sources) ? d.sources[0] : undefined;
      if (isObject(src) && typeof src.file === "string") names.add(src.file);
      visit(d.children);
    }
  };
  if (isObject(value)) visit(value.documents);
  return names;
}

export class BookFileCodec {
  static serializeBook(book: Book, fileForAsset: (assetId: string) => string | undefined | null): string {
    return JSON.stringify(bookEntry(book, fileForAsset), null, 2);
  }

  static deserializeBookWithAssets(
    json: string,
    lookup: (name: string) => Uint8Array | undefined | null = () => undefined,
  ): BookReadResult {
    return readBookValue(JSON.parse(json), lookup);
  }
}

export function writeBookFile(
  book: Book,
  imageForAsset: (assetId: string) => { mime: string; bytes: Uint8Array } | undefined | null,
): Uint8Array {
  const files = new Map<string, string>(); // asset id → entry name
  const images: [string, Uint8Array][] = [];
  walkDocuments(book.documents, (doc) => {
    const id = doc.source?.assetId;
    if (id === undefined || files.has(id)) return;
    const image = imageForAsset(id);
    if (!image) return;
    const name = `images/${id}.${imageExtensionForMime(image.mime)}`;
    files.set(id, name);
    images.push([name, image.bytes]);
  });
  const json = BookFileCodec.serializeBook(book, (id) => files.get(id));
  const zippable: Zippable = { [BOOK_JSON_ENTRY]: [new TextEncoder().encode(json), { level: 6 }] };
  for (const [name, bytes] of images) zippable[name] = [bytes, { level: 0 }];
  return zipSync(zippable);
}

const INVALID = "Not a valid .qlt file: ";

class ArchiveLimitError extends Error {}

function unpack(bytes: Uint8Array, wanted: (name: string) => boolean, limitFor: (name: string) => number, budget: { left: number }) {
  try {
    return unzipSync(bytes, {
      filter: (entry) => {
        if (!wanted(entry.name)) return false;
        if (entry.originalSize > limitFor(entry.name) || entry.originalSize > budget.left) {
          throw new ArchiveLimitError(`${INVALID}the entry "${entry.name}" is too large (${entry.originalSize} bytes)`);
        }
        budget.left -= entry.originalSize;
        return true;
      },
    });
  } catch (error) {
    if (error instanceof ArchiveLimitError) throw error;
    throw new Error(INVALID + (error instanceof Error ? error.message : String(error)));
  }
}

function isZip(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;
}

export function readBookFile(bytes: Uint8Array): BookReadResult {
  const decoder = new TextDecoder("utf-8");
  if (!isZip(bytes)) return BookFileCodec.deserializeBookWithAssets(decoder.decode(bytes));

  const budget = { left: MAX_ARCHIVE_CONTENT_BYTES };
  const head = unpack(bytes, (n) => n === BOOK_JSON_ENTRY, () => MAX_BOOK_JSON_BYTES, budget);
  const jsonBytes = head[BOOK_JSON_ENTRY];
  if (!jsonBytes) throw new Error(`${INVALID}${BOOK_JSON_ENTRY} is missing`);
  const value: unknown = JSON.parse(decoder.decode(jsonBytes));
  if (!isObject(value) || value.format !== BOOK_FORMAT) return readBookValue(value, () => undefined);

  const names = referencedFiles(value);
  names.delete(BOOK_JSON_ENTRY);
  const images = names.size > 0 ? unpack(bytes, (n) => names.has(n), () => MAX_IMAGE_ENTRY_BYTES, budget) : {};
  return readBookValue(value, (name) => (names.has(name) ? images[name] : undefined));
}
