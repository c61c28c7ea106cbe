// The one open book: active document and its view, assets, undo histories,
// trailing row, modified state and the debounced autosave.
import { batch, computed, signal, type ReadonlySignal } from "@preact/signals";
import { defaultDocumentName, formatMessage } from "../i18n";
import { assetContentId, createAssetUrl, readBlobBytes, revokeAssetUrl } from "./assets";
import {
  type AutosaveStore,
  createAutosaveStore,
  type SkeletonNode,
  type StoredAsset,
  type StoredBook,
  type StoredDocument,
  type StoredRow,
} from "./autosave";
import { readBookFile, writeBookFile, type BookImage } from "./bookFile";
import { CommandHistory, CompositeCommand, InsertRowCommand, type EditCommand } from "./commands";
import { newEditorRowId, newRowId, newTrailingRowId } from "./ids";
import { normalizePageLayout } from "./layout";
import {
  BOOK_FORMAT,
  BOOK_VERSION,
  createBook,
  createDocumentNode,
  findDocument,
  flattenDocuments,
  locateDocument,
  walkDocuments,
  type Asset,
  type Book,
  type DocumentNode,
  type DocumentView,
  type PageLayout,
  type Row,
  type SourceImage,
} from "./model";
import { rowSelection } from "./selection";
import { fileStateOf, isRecord, treeFromSkeleton, type FileState } from "./storedBook";

export const AUTOSAVE_DELAY_MS = 500;
export const LAYOUT_DEFAULTS_KEY = "braille-layout-defaults";
export const LEGACY_AUTOSAVE_KEY = "braille-autosave";

export type MoveDirection = "up" | "down" | "indent" | "outdent";

export interface SourceImageInfo {
  mime: string;
  width: number;
  height: number;
  name?: string;
}

/** A document to add with its name, and optionally its source image and archetype. */
export interface NewDocument {
  name: string;
  image?: { bytes: Uint8Array; info: SourceImageInfo };
  archetypeId?: string;
}

function sourceImageOf(assetId: string, info: SourceImageInfo): SourceImage {
  const source: SourceImage = { assetId, mime: info.mime, width: info.width, height: info.height, rotation: 0 };
  if (info.name) source.name = info.name;
  return source;
}

export interface BookMeta {
  name?: string;
  author?: string;
  translatorId?: string;
}

export interface BookStoreOptions {
  storage?: AutosaveStore;
  /** Start restoring the last book at once (default true). */
  restore?: boolean;
}

function localStore(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function logWriteFailure(what: string, error: unknown): void {
  console.error(`[autosave] ${what} failed:`, error);
}

function copyRow(row: Row): Row {
  const copy: Row = { id: row.id, type: row.type, data: row.data };
  if (row.comment !== undefined) copy.comment = row.comment;
  return copy;
}

function copySource(source: SourceImage): SourceImage {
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

function copyTree(nodes: DocumentNode[]): DocumentNode[] {
  return nodes.map((node) => {
    const copy: DocumentNode = { id: node.id, name: node.name, items: node.items.map(copyRow), children: copyTree(node.children) };
    if (node.source) copy.source = copySource(node.source);
    if (node.archetypeId !== undefined) copy.archetypeId = node.archetypeId;
    return copy;
  });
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

function storedBookOf(book: Book, activeDocId: string, state: FileState): StoredBook {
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

function sameFileState(a: FileState, b: FileState): boolean {
  return a.modified === b.modified && a.filePath === b.filePath;
}

function storedDocumentOf(node: DocumentNode): StoredDocument {
  const items = new Array<StoredRow>(node.items.length);
  for (let i = 0; i < node.items.length; i++) {
    const row = node.items[i]!;
    const stored: StoredRow = { type: row.type, data: row.data };
    if (row.comment !== undefined) stored.comment = row.comment;
    items[i] = stored;
  }
  return { id: node.id, items };
}

function rowsFromStored(doc: StoredDocument | null): Row[] {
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

/** A new empty book named in the interface language, as the user sees it first. */
function freshBook(): Book {
  const book = createBook();
  book.name = formatMessage("file.untitled", "Untitled");
  book.documents[0]!.name = defaultDocumentName(1);
  return book;
}

function hasContent(node: DocumentNode): boolean {
  return node.items.length > 0 || node.source !== undefined || node.children.length > 0;
}

export class BookStore {
  readonly book = signal<Book>(freshBook());
  readonly activeDocId = signal<string>(this.book.peek().documents[0]!.id);
  readonly document = signal<DocumentView>(this.viewOf(this.book.peek(), this.book.peek().documents[0]!));
  readonly assets = signal<ReadonlyMap<string, Asset>>(new Map());
  readonly bookGeneration = signal(0);
  /** Raised whenever another document is shown or a book is put in place; views drop their per-document state. */
  readonly viewSwitches = signal(0);
  readonly trailingRow = signal<Row>(this.createTrailingItem());
  readonly revision = signal(0);
  readonly savedRevision = signal(0);
  readonly filePath = signal<string | null>(null);
  readonly modified: ReadonlySignal<boolean> = computed(() => this.revision.value !== this.savedRevision.value);
  readonly canUndo: ReadonlySignal<boolean> = computed(() => {
    void this.document.value;
    return this.historyFor(this.activeNode.id).canUndo() || this.bookHistory.canUndo();
  });
  readonly canRedo: ReadonlySignal<boolean> = computed(() => {
    void this.document.value;
    return this.historyFor(this.activeNode.id).canRedo() || this.bookHistory.canRedo();
  });

  readonly histories = new Map<string, CommandHistory>();
  readonly bookHistory = new CommandHistory();
  readonly dirtyDocs = new Set<string>();
  skeletonDirty = false;
  saving: Promise<void> = Promise.resolve();
  saveTimer: ReturnType<typeof setTimeout> | null = null;
  readonly storage: AutosaveStore;
  readonly ready: Promise<void>;

  /** Documents by id; rebuilt after the tree changes. */
  private nodeIndex: Map<string, DocumentNode> | null = null;
  private indexedTree: DocumentNode[] | null = null;
  /** True until the start-up restore has settled. */
  private restoring: boolean;
  /** The modified state and file path as the autosave's book record last had them. */
  private storedFileState: FileState = { modified: false, filePath: null };

  constructor(options: BookStoreOptions = {}) {
    this.storage = options.storage ?? createAutosaveStore();
    this.restoring = options.restore !== false;
    this.ready = this.restoring
      ? this.restore()
          .catch(() => {})
          .finally(() => {
            this.restoring = false;
          })
      : Promise.resolve();
  }

  get autosave(): AutosaveStore {
    return this.storage;
  }

  // ---- lookups ---------------------------------------------------------------

  findNodeById(id: string): DocumentNode | undefined {
    const tree = this.book.peek().documents;
    if (this.indexedTree !== tree || !this.nodeIndex) {
      this.nodeIndex = new Map();
      walkDocuments(tree, (node) => this.nodeIndex!.set(node.id, node));
      this.indexedTree = tree;
    }
    return this.nodeIndex.get(id);
  }

  get activeNode(): DocumentNode {
    return this.findNodeById(this.activeDocId.peek()) ?? this.book.peek().documents[0]!;
  }

  get items(): Row[] {
    return this.document.peek().items;
  }

  private historyFor(docId: string): CommandHistory {
    let history = this.histories.get(docId);
    if (!history) {
      history = new CommandHistory();
      this.histories.set(docId, history);
    }
    return history;
  }

  // ---- rows ------------------------------------------------------------------

  createItem(type = "text"): Row {
    return { id: newEditorRowId(), type, data: "" };
  }

  createTrailingItem(): Row {
    return { id: newTrailingRowId(), type: "text", data: "" };
  }

  static continuationType(type: string): string {
    if (type.startsWith("heading") || type === "page-break" || type === "hr") return "text";
    return type;
  }

  insertRowAfter(rowId: string, type = "text", commands: EditCommand[] = []): Row {
    const item = this.createItem(type);
    const items = this.activeNode.items;
    const at = items.findIndex((r) => r.id === rowId);
    const insert = new InsertRowCommand(items, at < 0 ? items.length : at + 1, item);
    this.execute(commands.length > 0 ? new CompositeCommand("Edit and insert row", [...commands, insert]) : insert);
    return item;
  }

  execute(cmd: EditCommand): void {
    this.historyFor(this.activeNode.id).execute(cmd);
    this.refreshRows();
  }

  executeBook(cmd: EditCommand): void {
    this.bookHistory.execute(cmd);
    this.touchBook();
  }

  undo(): void {
    const doc = this.historyFor(this.activeNode.id);
    if (!doc.canUndo() && !this.bookHistory.canUndo()) return;
    if (this.bookHistory.undoSeq() > doc.undoSeq()) {
      this.bookHistory.undo();
      this.touchBook();
    } else {
      doc.undo();
      this.refreshRows();
    }
  }

  redo(): void {
    const doc = this.historyFor(this.activeNode.id);
    if (!doc.canRedo() && !this.bookHistory.canRedo()) return;
    const d = doc.redoSeq();
    const b = this.bookHistory.redoSeq();
    if (b >= 0 && (d < 0 || b < d)) {
      this.bookHistory.redo();
      this.touchBook();
    } else {
      doc.redo();
      this.refreshRows();
    }
  }

  setActiveDocument(id: string): void {
    if (id === this.activeDocId.peek() || !this.findNodeById(id)) return;
    this.activeDocId.value = id;
    this.resetEditingState();
    this.skeletonDirty = true;
    this.scheduleSave(true);
    this.refresh();
  }

  setTrailingRowData(data: string): void {
    this.trailingRow.value = { ...this.trailingRow.peek(), data };
  }

  /** The trailing row takes the type and stays the trailing row: nothing is committed, no step. */
  retypeTrailingRow(type: string): void {
    this.trailingRow.value = { ...this.trailingRow.peek(), type };
  }

  setTrailingRowType(type: string): void {
    this.trailingRow.value = { ...this.trailingRow.peek(), type };
    this.commitTrailingRow();
  }

  commitTrailingRow(): void {
    const row = this.trailingRow.peek();
    const items = this.activeNode.items;
    this.execute(new InsertRowCommand(items, items.length, row));
    this.trailingRow.value = this.createTrailingItem();
  }

  private changeRow(rowId: string, change: (row: Row) => void): void {
    const row = this.activeNode.items.find((r) => r.id === rowId);
    if (!row) return;
    change(row);
    this.refreshRows();
  }

  setItemDataDirect(rowId: string, data: string): void {
    this.changeRow(rowId, (row) => (row.data = data));
  }

  updateItemData(rowId: string, data: string): void {
    this.setItemDataDirect(rowId, data);
  }

  updateItemType(rowId: string, type: string): void {
    this.changeRow(rowId, (row) => (row.type = type));
  }

  updateItemComment(rowId: string, comment: string): void {
    this.changeRow(rowId, (row) => (row.comment = comment));
  }

  // ---- view and marks --------------------------------------------------------

  private viewOf(book: Book, node: DocumentNode): DocumentView {
    return { format: book.format, version: book.version, name: book.name, author: book.author, layout: book.layout, items: node.items };
  }

  refresh(): void {
    this.document.value = this.viewOf(this.book.peek(), this.activeNode);
  }

  refreshRows(): void {
    this.markDocDirty(this.activeNode.id);
    this.refresh();
  }

  touchBook(): void {
    this.markSkeletonDirty();
    this.book.value = { ...this.book.peek() };
    this.refresh();
  }

  resetEditingState(): void {
    this.trailingRow.value = this.createTrailingItem();
    rowSelection.clear();
    this.viewSwitches.value = this.viewSwitches.peek() + 1;
  }

  markDocDirty(id: string): void {
    this.dirtyDocs.add(id);
    this.scheduleSave();
  }

  markSkeletonDirty(): void {
    this.skeletonDirty = true;
    this.scheduleSave();
  }

  /** A quiet save is written like any other but does not make the book modified. */
  private scheduleSave(quiet = false): void {
    if (!quiet) this.revision.value = this.revision.peek() + 1;
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => void this.flush(), AUTOSAVE_DELAY_MS);
  }

  private cancelTimer(): void {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  private enqueue(what: string, task: () => Promise<void>): Promise<void> {
    this.saving = this.saving.then(task).catch((error) => logWriteFailure(what, error));
    return this.saving;
  }

  markSaved(path: string | null): void {
    this.savedRevision.value = this.revision.peek();
    this.filePath.value = path;
    // The autosave learns that the book was saved, and where, so a restart does not take it for unsaved.
    if (!sameFileState(this.fileState(), this.storedFileState)) this.scheduleSave(true);
  }

  private fileState(): FileState {
    return { modified: this.modified.peek(), filePath: this.filePath.peek() };
  }

  flush(): Promise<void> {
    // Until the stored book has been read, writing the placeholder would replace it.
    if (this.restoring) return this.ready.then(() => this.flush());
    this.cancelTimer();
    const ids = [...this.dirtyDocs];
    const skeleton = this.skeletonDirty;
    this.dirtyDocs.clear();
    this.skeletonDirty = false;
    if (ids.length === 0 && !skeleton && sameFileState(this.fileState(), this.storedFileState)) return this.saving;
    const book = this.book.peek();
    const activeId = this.activeDocId.peek();
    return this.enqueue("saving the book", async () => {
      // Rows and the modified state are taken together, so a stored "not modified"
      // never stands beside rows typed after the book was saved.
      const state = this.fileState();
      const docs: StoredDocument[] = [];
      for (const id of ids) {
        const node = this.book.peek().documents === book.documents ? this.findNodeById(id) : findDocument(book.documents, id);
        if (node) docs.push(storedDocumentOf(node));
      }
      if (skeleton || !sameFileState(state, this.storedFileState)) {
        await this.storage.saveBook(storedBookOf(book, activeId, state));
        this.storedFileState = state;
      }
      for (const doc of docs) await this.storage.saveDocument(doc);
    });
  }

  /** Rewrites the whole autosave; what it writes is taken when the task runs. */
  private persistAll(): Promise<void> {
    this.cancelTimer();
    this.dirtyDocs.clear();
    this.skeletonDirty = false;
    return this.enqueue("rewriting the autosave", async () => {
      const book = this.book.peek();
      const state = this.fileState();
      const assets: StoredAsset[] = [...this.assets.peek().values()].map((a) => ({ id: a.id, mime: a.mime, blob: a.blob }));
      await this.storage.replaceAll({
        book: storedBookOf(book, this.activeNode.id, state),
        documents: flattenDocuments(book.documents).map(storedDocumentOf),
        assets,
      });
      this.storedFileState = state;
    });
  }

  // ---- whole books -----------------------------------------------------------

  private assetMapOf(images: BookImage[]): Map<string, Asset> {
    const map = new Map<string, Asset>();
    for (const image of images) {
      if (map.has(image.id)) continue;
      const blob = new Blob([image.bytes as Uint8Array<ArrayBuffer>], { type: image.mime });
      map.set(image.id, { id: image.id, mime: image.mime, blob, url: createAssetUrl(blob) });
    }
    return map;
  }

  private releaseAllAssetUrls(): void {
    for (const asset of this.assets.peek().values()) revokeAssetUrl(asset.url);
  }

  /** Puts a book in place: active document, histories, editing state. */
  private install(book: Book, assets: Map<string, Asset>, activeId: string | undefined): void {
    this.histories.clear();
    this.bookHistory.clear();
    this.assets.value = assets;
    this.book.value = book;
    this.activeDocId.value = activeId && this.findNodeById(activeId) ? activeId : book.documents[0]!.id;
    this.resetEditingState();
    this.refresh();
  }

  async loadBook(book: Book, images: BookImage[] = []): Promise<void> {
    let documents = copyTree(book.documents);
    if (documents.length === 0) documents = [createDocumentNode(defaultDocumentName(1))];
    this.releaseAllAssetUrls();
    const assets = this.assetMapOf(images);
    walkDocuments(documents, (node) => {
      if (node.source && !assets.has(node.source.assetId)) delete node.source;
    });
    this.install({ ...book, documents }, assets, undefined);
    this.bookGeneration.value = this.bookGeneration.peek() + 1;
    // The loaded book is unmodified and has no file yet; changes made while the rewrite is under way count.
    this.savedRevision.value = this.revision.peek();
    this.filePath.value = null;
    await this.persistAll();
  }

  async loadBookFile(bytes: Uint8Array): Promise<string[]> {
    const result = readBookFile(bytes);
    for (const repair of result.repairs) console.warn(`[book file] ${repair}`);
    await this.loadBook(result.book, result.assets);
    return result.warnings;
  }

  async newDocument(): Promise<void> {
    const book = freshBook();
    const stored = localStore()?.getItem(LAYOUT_DEFAULTS_KEY);
    if (stored) {
      try {
        book.layout = normalizePageLayout(JSON.parse(stored));
      } catch {
        // an unreadable value leaves the default layout
      }
    }
    await this.loadBook(book);
  }

  async serializeForFile(): Promise<Uint8Array> {
    const book = this.book.peek();
    const assets = this.assets.peek();
    const images = new Map<string, { mime: string; bytes: Uint8Array }>();
    const ids: string[] = [];
    walkDocuments(book.documents, (node) => {
      const id = node.source?.assetId;
      if (id !== undefined && assets.has(id) && !ids.includes(id)) ids.push(id);
    });
    for (const id of ids) {
      const asset = assets.get(id)!;
      images.set(id, { mime: asset.mime, bytes: await readBlobBytes(asset.blob) });
    }
    return writeBookFile(book, (id) => images.get(id));
  }

  // ---- start-up restore ------------------------------------------------------

  private async restore(): Promise<void> {
    const startRevision = this.revision.peek();
    const placeholder = this.book.peek();
    const changedEarly = () => this.revision.peek() !== startRevision;
    // Edits made on the placeholder book before a restored book replaces it.
    const early = () => (changedEarly() ? this.takeEarlyDocuments(placeholder) : null);

    try {
      const pending = await this.storage.loadPendingFile();
      if (pending) {
        await this.storage.savePendingFile(null);
        const kept = early();
        await this.loadBookFile(pending);
        this.adoptEarlyDocuments(kept);
        return;
      }
    } catch (error) {
      console.warn("[autosave] the pending book file could not be opened:", error);
    }

    try {
      const legacy = localStore()?.getItem(LEGACY_AUTOSAVE_KEY);
      if (typeof legacy === "string") {
        localStore()?.removeItem(LEGACY_AUTOSAVE_KEY);
        const kept = early();
        await this.loadBookFile(new TextEncoder().encode(legacy));
        this.adoptEarlyDocuments(kept);
        return;
      }
    } catch (error) {
      console.warn("[autosave] the legacy copy could not be opened:", error);
    }

    let stored: unknown;
    try {
      stored = await this.storage.loadBook();
    } catch (error) {
      console.warn("[autosave] the saved book could not be read:", error);
      return;
    }
    // Only needed to find documents the stored tree no longer reaches.
    const storedIds = await this.storage.loadDocumentIds().catch((error) => {
      console.warn("[autosave] the stored documents could not be listed:", error);
      return [] as string[];
    });
    if (stored === null && storedIds.length === 0) {
      // Nothing saved yet: the fresh book goes to the autosave without counting as a change.
      this.skeletonDirty = true;
      for (const node of flattenDocuments(this.book.peek().documents)) this.dirtyDocs.add(node.id);
      this.scheduleSave(true);
      await this.releaseUnusedStoredImages(new Set());
      return;
    }

    let restored: Awaited<ReturnType<BookStore["readStoredBook"]>>;
    try {
      restored = await this.readStoredBook(stored, storedIds);
    } catch (error) {
      console.warn("[autosave] the saved book could not be read:", error);
      return;
    }
    const kept = early();
    const record = isRecord(stored) ? stored : {};
    this.install(restored.book, restored.assets, typeof record.activeDocId === "string" ? record.activeDocId : undefined);
    // The restored book is as stored, unsaved changes and file included; only documents
    // carried over from early edits count as new changes.
    const state = fileStateOf(stored);
    this.savedRevision.value = this.revision.peek() - (state.modified ? 1 : 0);
    this.filePath.value = state.filePath;
    this.storedFileState = state;
    if (restored.repairs.length > 0) {
      for (const repair of restored.repairs) console.warn(`[autosave] ${repair}`);
      // Store the repaired tree, so the next start finds it whole.
      this.skeletonDirty = true;
      this.scheduleSave(true);
    }
    this.adoptEarlyDocuments(kept);
    if (restored.repairs.length === 0) await this.releaseUnusedStoredImages(restored.named);
  }

  /** Reads the stored book as outside input; documents the skeleton no longer reaches come back at the end. */
  private async readStoredBook(
    stored: unknown,
    storedIds: string[],
  ): Promise<{ book: Book; assets: Map<string, Asset>; repairs: string[]; named: Set<string> }> {
    const repairs: string[] = [];
    const record = isRecord(stored) ? stored : {};
    if (!isRecord(stored)) repairs.push("the book record is unreadable; its documents were looked up by their records");
    const documents = treeFromSkeleton(record.documents, repairs);
    const nodes = flattenDocuments(documents);
    const readRows = async (id: string): Promise<StoredDocument | null> => {
      try {
        const doc = await this.storage.loadDocument(id);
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
          const asset = await this.storage.getAsset(id);
          if (isRecord(asset) && asset.blob instanceof Blob) {
            const mime = typeof asset.mime === "string" ? asset.mime : asset.blob.type;
            assets.set(id, { id, mime, blob: asset.blob, url: createAssetUrl(asset.blob) });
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
  private async releaseUnusedStoredImages(named: ReadonlySet<string>): Promise<void> {
    let stored: string[];
    try {
      stored = await this.storage.loadAssetIds();
    } catch (error) {
      console.warn("[autosave] the stored images could not be listed:", error);
      return;
    }
    // Taken now: images set while the restore ran are in use.
    const used = new Set([...named, ...this.assets.peek().keys()]);
    walkDocuments(this.book.peek().documents, (node) => {
      if (node.source) used.add(node.source.assetId);
    });
    const unused = stored.filter((id) => !used.has(id));
    if (unused.length === 0) return;
    console.info(`[autosave] releasing ${unused.length} stored image(s) that no document uses`);
    await Promise.all(unused.map((id) => this.storage.deleteAsset(id).catch((error) => logWriteFailure("deleting an image", error))));
  }

  private takeEarlyDocuments(placeholder: Book) {
    const docs = placeholder.documents.filter(hasContent);
    const histories = new Map<string, CommandHistory>();
    for (const node of flattenDocuments(docs)) {
      const h = this.histories.get(node.id);
      if (h) histories.set(node.id, h);
    }
    return { docs, histories, activeId: this.activeDocId.peek(), assets: this.assets.peek() };
  }

  /** Puts documents edited before the restore settled after the restored ones, so nothing typed is lost. */
  private adoptEarlyDocuments(kept: ReturnType<BookStore["takeEarlyDocuments"]> | null): void {
    if (!kept || kept.docs.length === 0) return;
    const book = this.book.peek();
    const documents = [...book.documents, ...kept.docs];
    // Their images left the asset map with the placeholder: bring them back and store them again.
    const assets = new Map(this.assets.peek());
    walkDocuments(kept.docs, (node) => {
      const id = node.source?.assetId;
      if (id === undefined || assets.has(id)) return;
      const early = kept.assets.get(id);
      if (!early) {
        delete node.source;
        return;
      }
      revokeAssetUrl(early.url);
      assets.set(id, { id, mime: early.mime, blob: early.blob, url: createAssetUrl(early.blob) });
      this.storage.putAsset({ id, mime: early.mime, blob: early.blob }).catch((error) => logWriteFailure("saving an image", error));
    });
    if (assets.size !== this.assets.peek().size) this.assets.value = assets;
    this.book.value = { ...book, documents };
    for (const [id, h] of kept.histories) this.histories.set(id, h);
    for (const node of flattenDocuments(kept.docs)) this.markDocDirty(node.id);
    if (this.findNodeById(kept.activeId)) this.activeDocId.value = kept.activeId;
    this.touchBook();
  }

  // ---- document tree ---------------------------------------------------------

  nextDocumentName(): string {
    return defaultDocumentName(flattenDocuments(this.book.peek().documents).length + 1);
  }

  addDocument(name?: string, parentId?: string, afterId?: string): string {
    const documents = this.book.peek().documents;
    let siblings: DocumentNode[];
    let index: number;
    if (parentId !== undefined) {
      const parent = this.findNodeById(parentId);
      if (!parent) return "";
      siblings = parent.children;
      index = siblings.length;
    } else if (afterId !== undefined) {
      const at = locateDocument(documents, afterId);
      if (!at) return "";
      siblings = at.siblings;
      index = at.index + 1;
    } else {
      siblings = documents;
      index = documents.length;
    }
    const node = createDocumentNode(name ?? this.nextDocumentName());
    siblings.splice(index, 0, node);
    this.treeChanged();
    this.markDocDirty(node.id);
    this.touchBook();
    return node.id;
  }

  /**
   * Documents at the end of the top level, each with its source image and
   * archetype, as `addDocument`, `setSourceImage` and `setArchetype` make them,
   * put in place as one change: views redraw and the autosave is scheduled once
   * for the lot. `written` settles when their images are stored.
   */
  addDocuments(items: readonly NewDocument[]): { ids: string[]; written: Promise<void> } {
    const documents = this.book.peek().documents;
    const assets = new Map(this.assets.peek());
    const writes: Promise<void>[] = [];
    const ids = items.map(({ name, image, archetypeId }) => {
      const node = createDocumentNode(name);
      if (image) {
        const id = assetContentId(image.bytes);
        if (!assets.has(id)) {
          const blob = new Blob([image.bytes as Uint8Array<ArrayBuffer>], { type: image.info.mime });
          assets.set(id, { id, mime: image.info.mime, blob, url: createAssetUrl(blob) });
          writes.push(this.storage.putAsset({ id, mime: image.info.mime, blob }).catch((error) => logWriteFailure("saving an image", error)));
        }
        node.source = sourceImageOf(id, image.info);
      }
      if (archetypeId) node.archetypeId = archetypeId;
      documents.push(node);
      this.dirtyDocs.add(node.id);
      return node.id;
    });
    if (ids.length > 0) {
      this.treeChanged();
      batch(() => {
        if (assets.size !== this.assets.peek().size) this.assets.value = assets;
        this.touchBook();
      });
    }
    return { ids, written: Promise.all(writes).then(() => {}) };
  }

  fillDocument(docId: string, rows: Row[]): void {
    const node = this.findNodeById(docId);
    if (!node) return;
    const incoming = rows === node.items ? [...rows] : rows;
    node.items.length = 0;
    for (const row of incoming) node.items.push(row);
    this.histories.delete(docId);
    this.markDocDirty(docId);
    this.refresh();
  }

  renameDocument(docId: string, name: string): void {
    const node = this.findNodeById(docId);
    if (!node || node.name === name) return;
    node.name = name;
    this.touchBook();
  }

  deleteDocument(docId: string): boolean {
    const documents = this.book.peek().documents;
    const at = locateDocument(documents, docId);
    if (!at) return false;
    const [removed] = at.siblings.splice(at.index, 1);
    if (documents.length === 0) {
      const fresh = createDocumentNode(defaultDocumentName(1));
      documents.push(fresh);
      this.dirtyDocs.add(fresh.id);
    }
    this.treeChanged();
    const ids = flattenDocuments([removed!]).map((n) => n.id);
    for (const id of ids) {
      this.histories.delete(id);
      this.dirtyDocs.delete(id);
    }
    this.storage.deleteDocuments(ids).catch((error) => logWriteFailure("deleting documents", error));
    if (!this.findNodeById(this.activeDocId.peek())) {
      const next = at.siblings[at.index] ?? at.siblings[at.index - 1] ?? at.parent ?? documents[0]!;
      this.activeDocId.value = next.id;
      this.resetEditingState();
    }
    this.releaseOrphanAssets();
    this.touchBook();
    return true;
  }

  canMoveDocument(docId: string, direction: MoveDirection): boolean {
    const at = locateDocument(this.book.peek().documents, docId);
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

  moveDocument(docId: string, direction: MoveDirection): boolean {
    if (!this.canMoveDocument(docId, direction)) return false;
    const documents = this.book.peek().documents;
    const { siblings, index, parent } = locateDocument(documents, docId)!;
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
    this.treeChanged();
    this.touchBook();
    return true;
  }

  private treeChanged(): void {
    this.nodeIndex = null;
  }

  // ---- source images and archetypes ------------------------------------------

  async setSourceImage(docId: string, bytes: Uint8Array, info: SourceImageInfo): Promise<string> {
    const node = this.findNodeById(docId);
    if (!node) return "";
    const id = assetContentId(bytes);
    let written: Promise<void> | null = null;
    if (!this.assets.peek().has(id)) {
      const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: info.mime });
      const map = new Map(this.assets.peek());
      map.set(id, { id, mime: info.mime, blob, url: createAssetUrl(blob) });
      this.assets.value = map;
      written = this.storage.putAsset({ id, mime: info.mime, blob });
    }
    node.source = sourceImageOf(id, info);
    this.releaseOrphanAssets();
    this.touchBook();
    if (written) await written.catch((error) => logWriteFailure("saving an image", error));
    return id;
  }

  removeSourceImage(docId: string): void {
    const node = this.findNodeById(docId);
    if (!node?.source) return;
    delete node.source;
    this.releaseOrphanAssets();
    this.touchBook();
  }

  rotateSourceImage(docId: string, degrees: number): void {
    const node = this.findNodeById(docId);
    if (!node?.source) return;
    const rotation = ((((node.source.rotation + degrees + 360) % 360) + 360) % 360) as SourceImage["rotation"];
    node.source = { ...node.source, rotation };
    this.touchBook();
  }

  sourceImageUrl(node: DocumentNode): string | null {
    if (!node.source) return null;
    return this.assets.peek().get(node.source.assetId)?.url ?? null;
  }

  setArchetype(docId: string, archetypeId?: string | null): void {
    const node = this.findNodeById(docId);
    if (!node) return;
    if (archetypeId) node.archetypeId = archetypeId;
    else delete node.archetypeId;
    this.touchBook();
  }

  releaseOrphanAssets(): void {
    const used = new Set<string>();
    walkDocuments(this.book.peek().documents, (node) => {
      if (node.source) used.add(node.source.assetId);
    });
    const current = this.assets.peek();
    let next: Map<string, Asset> | null = null;
    for (const [id, asset] of current) {
      if (used.has(id)) continue;
      next ??= new Map(current);
      next.delete(id);
      revokeAssetUrl(asset.url);
      this.storage.deleteAsset(id).catch((error) => logWriteFailure("deleting an image", error));
    }
    if (next) this.assets.value = next;
  }

  // ---- book fields and layout ------------------------------------------------

  updateMeta(meta: BookMeta): void {
    const next: Book = { ...this.book.peek() };
    if (meta.name !== undefined) next.name = meta.name;
    if (meta.author !== undefined) next.author = meta.author;
    if (meta.translatorId !== undefined) next.translatorId = meta.translatorId;
    this.book.value = next;
    this.markSkeletonDirty();
    this.refresh();
  }

  updateLayout(fields: Partial<PageLayout>): void {
    const current = this.book.peek().layout;
    const layout: PageLayout = { ...current, ...fields, margins: [...(fields.margins ?? current.margins)] as PageLayout["margins"] };
    this.book.value = { ...this.book.peek(), layout };
    this.markSkeletonDirty();
    this.refresh();
    localStore()?.setItem(LAYOUT_DEFAULTS_KEY, JSON.stringify(layout));
  }
}
