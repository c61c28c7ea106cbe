// The autosave copy of the open book (and the assistant's conversation) in IndexedDB,
// with an in-memory stand-in where the web view has no IndexedDB.
import { formatMessage } from "../i18n";
import type { Book, DocumentNode, Row } from "./model";

const AUTOSAVE_DB_NAME = "quillet";
const AUTOSAVE_DB_VERSION = 3;

/** A document in the stored tree: everything but its rows, which are stored apart. */
export interface SkeletonNode extends Omit<DocumentNode, "items" | "children"> {
  children: SkeletonNode[];
}

export interface StoredBook extends Omit<Book, "documents"> {
  documents: SkeletonNode[];
  activeDocId: string;
  /** Changes not yet saved to the book file; left out when there are none (older records have neither field). */
  modified?: boolean;
  /** The book file last opened or saved; left out when there is none. */
  filePath?: string;
}

/** Row ids live in memory only. */
export type StoredRow = Omit<Row, "id">;

export interface StoredDocument {
  id: string;
  items: StoredRow[];
}

export interface StoredAsset {
  id: string;
  mime: string;
  blob: Blob;
}

/** The assistant's conversation record; its shape belongs to the assistant. */
export type StoredConversation = unknown;

/** The import's pages waiting to become documents; its shape belongs to the import. */
export type StoredWaitingPages = unknown;

/**
 * What one autosave write changes, all in one transaction: the book record, the
 * rows of documents, images, records of deleted documents, and the waiting import
 * pages (put, or deleted with null).
 */
export interface AutosaveChanges {
  book?: StoredBook;
  documents?: StoredDocument[];
  deletedDocuments?: string[];
  assets?: StoredAsset[];
  waitingPages?: { record: StoredWaitingPages | null };
}

/** Everything of one book, written at once over an emptied autosave. */
export interface AutosaveSnapshot {
  book: StoredBook;
  documents: StoredDocument[];
  assets: StoredAsset[];
}

export interface AutosaveStore {
  loadPendingFile(): Promise<Uint8Array | null>;
  savePendingFile(bytes: Uint8Array | null): Promise<void>;
  loadConversation(): Promise<StoredConversation | null>;
  saveConversation(record: StoredConversation | null): Promise<void>;
  loadBook(): Promise<StoredBook | null>;
  saveBook(book: StoredBook): Promise<void>;
  loadDocument(id: string): Promise<StoredDocument | null>;
  /** The ids of every stored document record. */
  loadDocumentIds(): Promise<string[]>;
  saveDocument(doc: StoredDocument): Promise<void>;
  deleteDocuments(ids: string[]): Promise<void>;
  getAsset(id: string): Promise<StoredAsset | null>;
  /** The ids of every stored image. */
  loadAssetIds(): Promise<string[]>;
  putAsset(asset: StoredAsset): Promise<void>;
  deleteAsset(id: string): Promise<void>;
  clear(): Promise<void>;
  /** Writes every change given, as one transaction: all of them or, when it fails, none. */
  saveChanges(changes: AutosaveChanges): Promise<void>;
  /** The import pages kept while their documents are being created. */
  loadWaitingPages(): Promise<StoredWaitingPages | null>;
  saveWaitingPages(record: StoredWaitingPages | null): Promise<void>;
  /** Empties the book, documents, assets and assistant stores and writes the snapshot, as one transaction. */
  replaceAll(snapshot: AutosaveSnapshot): Promise<void>;
}

export function logWriteFailure(what: string, error: unknown): void {
  console.error(`[autosave] ${what} failed:`, error);
}

/** The autosave's database could not be opened: nothing can be read or written. */
export class AutosaveUnavailableError extends Error {
  constructor(readonly reason: unknown) {
    super(reason instanceof Error && reason.message ? reason.message : String(reason));
    this.name = "AutosaveUnavailableError";
  }
}

const BOOK = "book";
const DOCUMENTS = "documents";
const ASSETS = "assets";
const ASSISTANT = "assistant";
const PENDING = "pending";
const CURRENT = "current";
const PENDING_KEY = "file";
const WAITING_PAGES_KEY = "import";
const CLEARED_STORES = [BOOK, DOCUMENTS, ASSETS, ASSISTANT];

function requestResult<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function transactionDone(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    // A request's error reaches the transaction before the transaction has it.
    tx.onerror = (event) => reject((event.target as IDBRequest | null)?.error ?? tx.error);
    // The web view aborts a commit the disk refuses without saying why.
    tx.onabort = () =>
      reject(tx.error ?? new Error(formatMessage("autosave.aborted", "the database did not take the changes (is the disk full?)")));
  });
}

export class IndexedDbAutosaveStore implements AutosaveStore {
  private db: Promise<IDBDatabase> | null = null;

  constructor(
    private readonly factory: IDBFactory = indexedDB,
    private readonly name: string = AUTOSAVE_DB_NAME,
  ) {}

  private open(): Promise<IDBDatabase> {
    if (this.db) return this.db;
    const opening = new Promise<IDBDatabase>((resolve, reject) => {
      const req = this.factory.open(this.name, AUTOSAVE_DB_VERSION);
      req.onupgradeneeded = () => {
        const db = req.result;
        const ensure = (store: string, keyPath?: string) => {
          if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, keyPath ? { keyPath } : undefined);
        };
        ensure(BOOK);
        ensure(DOCUMENTS, "id");
        ensure(ASSETS, "id");
        ensure(ASSISTANT);
        ensure(PENDING);
      };
      req.onblocked = () => console.warn("[autosave] database upgrade is blocked by another open tab");
      req.onsuccess = () => {
        const db = req.result;
        db.onversionchange = () => {
          db.close();
          this.db = null;
        };
        resolve(db);
      };
      req.onerror = () => reject(new AutosaveUnavailableError(req.error));
    });
    // A failed open is tried again by the next operation: the folder may be usable by then.
    this.db = opening;
    opening.catch(() => {
      if (this.db === opening) this.db = null;
    });
    return opening;
  }

  private async read<T>(store: string, key: IDBValidKey): Promise<T | null> {
    const db = await this.open();
    const value = await requestResult(db.transaction(store, "readonly").objectStore(store).get(key));
    return value === undefined ? null : (value as T);
  }

  private async write(stores: string[], fn: (tx: IDBTransaction) => void): Promise<void> {
    const db = await this.open();
    const tx = db.transaction(stores, "readwrite");
    const done = transactionDone(tx);
    try {
      fn(tx);
    } catch (error) {
      tx.abort();
      await done.catch(() => {});
      throw error;
    }
    await done;
  }

  async loadPendingFile(): Promise<Uint8Array | null> {
    const value = await this.read<Uint8Array | ArrayBuffer>(PENDING, PENDING_KEY);
    if (value === null) return null;
    return value instanceof Uint8Array ? value : new Uint8Array(value);
  }

  savePendingFile(bytes: Uint8Array | null): Promise<void> {
    return this.write([PENDING], (tx) => {
      const store = tx.objectStore(PENDING);
      if (bytes === null) store.delete(PENDING_KEY);
      else store.put(bytes, PENDING_KEY);
    });
  }

  loadConversation(): Promise<StoredConversation | null> {
    return this.read(ASSISTANT, CURRENT);
  }

  saveConversation(record: StoredConversation | null): Promise<void> {
    return this.write([ASSISTANT], (tx) => {
      const store = tx.objectStore(ASSISTANT);
      if (record === null) store.delete(CURRENT);
      else store.put(record, CURRENT);
    });
  }

  loadBook(): Promise<StoredBook | null> {
    return this.read(BOOK, CURRENT);
  }

  saveBook(book: StoredBook): Promise<void> {
    return this.write([BOOK], (tx) => void tx.objectStore(BOOK).put(book, CURRENT));
  }

  loadDocument(id: string): Promise<StoredDocument | null> {
    return this.read(DOCUMENTS, id);
  }

  async loadDocumentIds(): Promise<string[]> {
    const db = await this.open();
    const keys = await requestResult(db.transaction(DOCUMENTS, "readonly").objectStore(DOCUMENTS).getAllKeys());
    return keys.filter((key): key is string => typeof key === "string");
  }

  saveDocument(doc: StoredDocument): Promise<void> {
    return this.write([DOCUMENTS], (tx) => void tx.objectStore(DOCUMENTS).put(doc));
  }

  deleteDocuments(ids: string[]): Promise<void> {
    return this.write([DOCUMENTS], (tx) => {
      const store = tx.objectStore(DOCUMENTS);
      for (const id of ids) store.delete(id);
    });
  }

  getAsset(id: string): Promise<StoredAsset | null> {
    return this.read(ASSETS, id);
  }

  async loadAssetIds(): Promise<string[]> {
    const db = await this.open();
    const keys = await requestResult(db.transaction(ASSETS, "readonly").objectStore(ASSETS).getAllKeys());
    return keys.filter((key): key is string => typeof key === "string");
  }

  putAsset(asset: StoredAsset): Promise<void> {
    return this.write([ASSETS], (tx) => void tx.objectStore(ASSETS).put(asset));
  }

  deleteAsset(id: string): Promise<void> {
    return this.write([ASSETS], (tx) => void tx.objectStore(ASSETS).delete(id));
  }

  clear(): Promise<void> {
    return this.write(CLEARED_STORES, (tx) => {
      for (const store of CLEARED_STORES) tx.objectStore(store).clear();
    });
  }

  saveChanges(changes: AutosaveChanges): Promise<void> {
    const stores = new Set<string>();
    if (changes.book) stores.add(BOOK);
    if (changes.documents?.length || changes.deletedDocuments?.length) stores.add(DOCUMENTS);
    if (changes.assets?.length) stores.add(ASSETS);
    if (changes.waitingPages) stores.add(PENDING);
    if (stores.size === 0) return Promise.resolve();
    return this.write([...stores], (tx) => {
      if (changes.book) tx.objectStore(BOOK).put(changes.book, CURRENT);
      if (stores.has(DOCUMENTS)) {
        const docs = tx.objectStore(DOCUMENTS);
        for (const id of changes.deletedDocuments ?? []) docs.delete(id);
        for (const doc of changes.documents ?? []) docs.put(doc);
      }
      if (stores.has(ASSETS)) {
        const assets = tx.objectStore(ASSETS);
        for (const asset of changes.assets ?? []) assets.put(asset);
      }
      if (changes.waitingPages) {
        const pending = tx.objectStore(PENDING);
        const { record } = changes.waitingPages;
        if (record === null) pending.delete(WAITING_PAGES_KEY);
        else pending.put(record, WAITING_PAGES_KEY);
      }
    });
  }

  loadWaitingPages(): Promise<StoredWaitingPages | null> {
    return this.read(PENDING, WAITING_PAGES_KEY);
  }

  saveWaitingPages(record: StoredWaitingPages | null): Promise<void> {
    return this.saveChanges({ waitingPages: { record } });
  }

  replaceAll(snapshot: AutosaveSnapshot): Promise<void> {
    return this.write(CLEARED_STORES, (tx) => {
      for (const store of CLEARED_STORES) tx.objectStore(store).clear();
      tx.objectStore(BOOK).put(snapshot.book, CURRENT);
      const docs = tx.objectStore(DOCUMENTS);
      for (const doc of snapshot.documents) docs.put(doc);
      const assets = tx.objectStore(ASSETS);
      for (const asset of snapshot.assets) assets.put(asset);
    });
  }
}

export class MemoryAutosaveStore implements AutosaveStore {
  private book: StoredBook | null = null;
  private documents = new Map<string, StoredDocument>();
  private assets = new Map<string, StoredAsset>();
  private conversation: StoredConversation | null = null;
  private pending: Uint8Array | null = null;
  private waiting: StoredWaitingPages | null = null;

  async loadPendingFile() {
    return this.pending;
  }
  async savePendingFile(bytes: Uint8Array | null) {
    this.pending = bytes;
  }
  async loadConversation() {
    return this.conversation === null ? null : structuredClone(this.conversation);
  }
  async saveConversation(record: StoredConversation | null) {
    this.conversation = record === null ? null : structuredClone(record);
  }
  async loadBook() {
    return this.book ? structuredClone(this.book) : null;
  }
  async saveBook(book: StoredBook) {
    this.book = structuredClone(book);
  }
  async loadDocument(id: string) {
    const doc = this.documents.get(id);
    return doc ? structuredClone(doc) : null;
  }
  async loadDocumentIds() {
    return [...this.documents.keys()];
  }
  async saveDocument(doc: StoredDocument) {
    this.documents.set(doc.id, structuredClone(doc));
  }
  async deleteDocuments(ids: string[]) {
    for (const id of ids) this.documents.delete(id);
  }
  async getAsset(id: string) {
    return this.assets.get(id) ?? null;
  }
  async loadAssetIds() {
    return [...this.assets.keys()];
  }
  async putAsset(asset: StoredAsset) {
    this.assets.set(asset.id, asset);
  }
  async deleteAsset(id: string) {
    this.assets.delete(id);
  }
  async clear() {
    this.book = null;
    this.documents.clear();
    this.assets.clear();
    this.conversation = null;
  }
  async saveChanges(changes: AutosaveChanges) {
    // Copied first, so a record that cannot be copied changes nothing.
    const book = changes.book ? structuredClone(changes.book) : null;
    const docs = (changes.documents ?? []).map((d) => structuredClone(d));
    const waiting = changes.waitingPages && changes.waitingPages.record !== null ? structuredClone(changes.waitingPages.record) : null;
    if (book) this.book = book;
    for (const id of changes.deletedDocuments ?? []) this.documents.delete(id);
    for (const d of docs) this.documents.set(d.id, d);
    for (const a of changes.assets ?? []) this.assets.set(a.id, a);
    if (changes.waitingPages) this.waiting = waiting;
  }
  async loadWaitingPages() {
    return this.waiting === null ? null : structuredClone(this.waiting);
  }
  async saveWaitingPages(record: StoredWaitingPages | null) {
    this.waiting = record === null ? null : structuredClone(record);
  }
  async replaceAll(snapshot: AutosaveSnapshot) {
    const book = structuredClone(snapshot.book);
    const docs = snapshot.documents.map((d) => structuredClone(d));
    await this.clear();
    this.book = book;
    for (const d of docs) this.documents.set(d.id, d);
    for (const a of snapshot.assets) this.assets.set(a.id, a);
  }
}

export function createAutosaveStore(): AutosaveStore {
  try {
    if (typeof indexedDB !== "undefined" && indexedDB) return new IndexedDbAutosaveStore(indexedDB);
  } catch {
    // no usable IndexedDB in this web view
  }
  return new MemoryAutosaveStore();
}
