// The start-up restore of the last book: a book file waiting to be opened, else
// the legacy copy in local storage, else the autosave. What is stored is outside
// input; documents edited on the placeholder book before the restore settled are
// kept beside the restored ones.
import type { Signal } from "@preact/signals";
import { defaultDocumentName } from "../i18n";
import { AutosaveUnavailableError, logWriteFailure, type AutosaveStore, type StoredDocument } from "./autosave";
import type { CommandHistory } from "./commands";
import type { BookHistories } from "./histories";
import { normalizePageLayout } from "./layout";
import { takeLegacyCopy } from "./localSettings";
import { BOOK_FORMAT, BOOK_VERSION, createDocumentNode, flattenDocuments, walkDocuments, type Asset, type Book, type DocumentNode } from "./model";
import type { SaveSchedule } from "./saveSchedule";
import { assetOf, type SourceImages } from "./sourceImages";
import { fileStateOf, isRecord, rowsFromStored, treeFromSkeleton } from "./storedBook";

/** The parts of the book store the restore works on, and its operations that put a book in place. */
export interface RestoreTarget {
  readonly storage: AutosaveStore;
  readonly book: Signal<Book>;
  readonly activeDocId: Signal<string>;
  readonly saves: SaveSchedule;
  readonly histories: BookHistories;
  readonly images: SourceImages;
  findNodeById(id: string): DocumentNode | undefined;
  loadBookFile(bytes: Uint8Array): Promise<string[]>;
  install(book: Book, assets: Map<string, Asset>, activeId: string | undefined): void;
  touchBook(): void;
}

interface RestoredBook {
  book: Book;
  assets: Map<string, Asset>;
  repairs: string[];
  /** The images the stored documents name. */
  named: Set<string>;
}

interface EarlyDocuments {
  docs: DocumentNode[];
  histories: Map<string, CommandHistory>;
  activeId: string;
  assets: ReadonlyMap<string, Asset>;
}

function hasContent(node: DocumentNode): boolean {
  return node.items.length > 0 || node.source !== undefined || node.children.length > 0;
}

export async function restoreLastBook(store: RestoreTarget): Promise<void> {
  const { storage, saves } = store;
  const startRevision = saves.revision.peek();
  const placeholder = store.book.peek();
  const changedEarly = () => saves.revision.peek() !== startRevision;
  // Edits made on the placeholder book before a restored book replaces it.
  const early = () => (changedEarly() ? takeEarlyDocuments(store, placeholder) : null);

  try {
    const pending = await storage.loadPendingFile();
    if (pending) {
      await storage.savePendingFile(null);
      const kept = early();
      await store.loadBookFile(pending);
      adoptEarlyDocuments(store, kept);
      return;
    }
  } catch (error) {
    // Nothing can be stored: the legacy copy stays where it is, and the user is told.
    if (error instanceof AutosaveUnavailableError) return saves.reportUnavailable(error);
    console.warn("[autosave] the pending book file could not be opened:", error);
  }

  try {
    const legacy = takeLegacyCopy();
    if (legacy !== null) {
      const kept = early();
      await store.loadBookFile(new TextEncoder().encode(legacy));
      adoptEarlyDocuments(store, kept);
      return;
    }
  } catch (error) {
    console.warn("[autosave] the legacy copy could not be opened:", error);
  }

  let stored: unknown;
  try {
    stored = await storage.loadBook();
  } catch (error) {
    if (error instanceof AutosaveUnavailableError) return saves.reportUnavailable(error);
    console.warn("[autosave] the saved book could not be read:", error);
    return;
  }
  // Only needed to find documents the stored tree no longer reaches.
  const storedIds = await storage.loadDocumentIds().catch((error) => {
    console.warn("[autosave] the stored documents could not be listed:", error);
    return [] as string[];
  });
  if (stored === null && storedIds.length === 0) {
    // Nothing saved yet: the fresh book goes to the autosave without counting as a change.
    saves.markQuietly(flattenDocuments(store.book.peek().documents).map((node) => node.id));
    await releaseUnusedStoredImages(store, new Set());
    return;
  }

  let restored: RestoredBook;
  try {
    restored = await readStoredBook(storage, stored, storedIds);
  } catch (error) {
    console.warn("[autosave] the saved book could not be read:", error);
    return;
  }
  const kept = early();
  const record = isRecord(stored) ? stored : {};
  store.install(restored.book, restored.assets, typeof record.activeDocId === "string" ? record.activeDocId : undefined);
  // Only documents carried over from early edits count as new changes.
  saves.markRestored(fileStateOf(stored));
  if (restored.repairs.length > 0) {
    for (const repair of restored.repairs) console.warn(`[autosave] ${repair}`);
    // Store the repaired tree, so the next start finds it whole.
    saves.markQuietly();
  }
  adoptEarlyDocuments(store, kept);
  if (restored.repairs.length === 0) await releaseUnusedStoredImages(store, restored.named);
}

/** Reads the stored book as outside input; documents the skeleton no longer reaches come back at the end. */
async function readStoredBook(storage: AutosaveStore, stored: unknown, storedIds: string[]): Promise<RestoredBook> {
  const repairs: string[] = [];
  const record = isRecord(stored) ? stored : {};
  if (!isRecord(stored)) repairs.push("the book record is unreadable; its documents were looked up by their records");
  const documents = treeFromSkeleton(record.documents, repairs);
  const nodes = flattenDocuments(documents);
  const readRows = async (id: string): Promise<StoredDocument | null> => {
    try {
      const doc = await storage.loadDocument(id);
      return isRecord(doc) && Array.isArray(doc.items) ? doc : null;
    } catch (error) {
      repairs.push(`the rows of document ${id} could not be read: ${String(error)}`);
      return null;
    }
  };
  const rowsOf = await Promise.all(nodes.map((node) => readRows(node.id)));
  nodes.forEach((node, i) => (node.items = rowsFromStored(rowsOf[i] ?? null)));

  const reached = new Set(nodes.map((node) => node.id));
  const orphans = storedIds.filter((id) => !reached.has(id));
  const orphanRows = await Promise.all(orphans.map(readRows));
  let count = nodes.length;
  orphans.forEach((id, i) => {
    const doc = orphanRows[i];
    if (!doc) return;
    const node: DocumentNode = { id, name: defaultDocumentName(++count), items: rowsFromStored(doc), children: [] };
    documents.push(node);
    repairs.push(`document ${id} was not in the document tree; it was added at the end as "${node.name}"`);
  });
  if (documents.length === 0) documents.push(createDocumentNode(defaultDocumentName(1)));

  const book: Book = {
    format: BOOK_FORMAT,
    version: BOOK_VERSION,
    name: typeof record.name === "string" ? record.name : "Untitled",
    author: typeof record.author === "string" ? record.author : "",
    layout: normalizePageLayout(record.layout),
    documents,
  };
  if (typeof record.translatorId === "string") book.translatorId = record.translatorId;

  const named = new Set<string>();
  const assets = new Map<string, Asset>();
  const missing = new Set<string>();
  const unreadable = new Set<string>();
  for (const node of flattenDocuments(documents)) {
    const source = node.source;
    if (!source) continue;
    const id = source.assetId;
    named.add(id);
    if (!assets.has(id) && !missing.has(id) && !unreadable.has(id)) {
      try {
        const asset = await storage.getAsset(id);
        if (isRecord(asset) && asset.blob instanceof Blob) {
          const mime = typeof asset.mime === "string" ? asset.mime : asset.blob.type;
          assets.set(id, assetOf(id, mime, asset.blob));
        } else missing.add(id);
      } catch (error) {
        // It may read at the next start: its documents keep it.
        unreadable.add(id);
        repairs.push(`the image ${id} could not be read: ${String(error)}; its documents keep it`);
      }
    }
    if (source.mime === "") source.mime = assets.get(id)?.mime ?? "";
  }
  walkDocuments(documents, (node) => {
    if (node.source && missing.has(node.source.assetId)) delete node.source;
  });
  return { book, assets, repairs, named };
}

/**
 * Deletes the stored images that no document uses: written at once when they
 * were set, they outlive documents that a kill kept from being saved. Only
 * after a whole read, so an unreadable part never costs an image.
 */
async function releaseUnusedStoredImages(store: RestoreTarget, named: ReadonlySet<string>): Promise<void> {
  let stored: string[];
  try {
    stored = await store.storage.loadAssetIds();
  } catch (error) {
    console.warn("[autosave] the stored images could not be listed:", error);
    return;
  }
  // Taken now: images set while the restore ran are in use.
  const used = new Set([...named, ...store.images.assets.peek().keys()]);
  walkDocuments(store.book.peek().documents, (node) => {
    if (node.source) used.add(node.source.assetId);
  });
  const unused = stored.filter((id) => !used.has(id));
  if (unused.length === 0) return;
  console.info(`[autosave] releasing ${unused.length} stored image(s) that no document uses`);
  await Promise.all(unused.map((id) => store.storage.deleteAsset(id).catch((error) => logWriteFailure("deleting an image", error))));
}

function takeEarlyDocuments(store: RestoreTarget, placeholder: Book): EarlyDocuments {
  const docs = placeholder.documents.filter(hasContent);
  const histories = store.histories.take(flattenDocuments(docs).map((node) => node.id));
  return { docs, histories, activeId: store.activeDocId.peek(), assets: store.images.assets.peek() };
}

/** Puts documents edited before the restore settled after the restored ones, so nothing typed is lost. */
function adoptEarlyDocuments(store: RestoreTarget, kept: EarlyDocuments | null): void {
  if (!kept || kept.docs.length === 0) return;
  const book = store.book.peek();
  const documents = [...book.documents, ...kept.docs];
  // Their images left the asset map with the placeholder: bring them back and store them again.
  store.images.adopt(kept.docs, kept.assets);
  store.book.value = { ...book, documents };
  store.histories.adopt(kept.histories);
  for (const node of flattenDocuments(kept.docs)) store.saves.markDocDirty(node.id);
  if (store.findNodeById(kept.activeId)) store.activeDocId.value = kept.activeId;
  store.touchBook();
}
