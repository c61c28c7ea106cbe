// The one open book, as the rest of the app sees it: the book and its active
// document with the view the editor shows, the rows, undo and redo, the document
// tree, the source images, the book's fields, and whole books loaded and saved.
// Its parts keep their own state: the undo histories, the autosave schedule with
// the modified state, the source images, the trailing row, the document index and
// the start-up restore. The store composes them and keeps the order of effects:
// a change is made, marked for the autosave (which raises the revision), then shown.
import { batch, computed, signal, type ReadonlySignal, type Signal } from "@preact/signals";
import { defaultDocumentName, formatMessage } from "../i18n";
import { createAutosaveStore, type AutosaveStore, type StoredWaitingPages } from "./autosave";
import { readBookFile, writeBookFile, type BookImage } from "./bookFile";
import { CompositeCommand, InsertRowCommand, type CommandHistory, type EditCommand, type StepRows } from "./commands";
import {
  canMoveInTree,
  copyTree,
  DocumentIndex,
  moveInTree,
  placeForNewDocument,
  removeFromTree,
  type MoveDirection,
} from "./documentTree";
import { BookHistories, type HistoryStep } from "./histories";
import { newEditorRowId } from "./ids";
import { layoutDefaults, saveLayoutDefaults } from "./localSettings";
import {
  createBook,
  createDocumentNode,
  flattenDocuments,
  walkDocuments,
  type Asset,
  type Book,
  type DocumentNode,
  type DocumentView,
  type PageLayout,
  type Row,
  type SourceImage,
} from "./model";
import { restoreLastBook } from "./restore";
import { SaveSchedule } from "./saveSchedule";
import { rowSelection } from "./selection";
import { assetMapOf, prepareImage, SourceImages, sourceImageOf, type PreparedImage, type SourceImageInfo } from "./sourceImages";
import { snapshotOf } from "./storedBook";
import { newTrailingRow, TrailingRow } from "./trailingRow";

/** A document to add with its name, and optionally its source image (as bytes, or prepared) and archetype. */
export interface NewDocument {
  name: string;
  image?: { bytes: Uint8Array; info: SourceImageInfo } | { prepared: PreparedImage; info: SourceImageInfo };
  archetypeId?: string;
}

export interface BookMeta {
  name?: string;
  author?: string;
  translatorId?: string;
}

/** How documents added together reach the autosave. */
export interface AddDocumentsOptions {
  /** Written in the same transaction as the documents: the import's waiting pages, or null to delete them. */
  waitingPages?: StoredWaitingPages | null;
}

export interface BookStoreOptions {
  storage?: AutosaveStore;
  /** Start restoring the last book at once (default true). */
  restore?: boolean;
}

/** A new empty book named in the interface language, as the user sees it first. */
function freshBook(): Book {
  const book = createBook();
  book.name = formatMessage("file.untitled", "Untitled");
  book.documents[0]!.name = defaultDocumentName(1);
  return book;
}

function viewOf(book: Book, node: DocumentNode): DocumentView {
  return { format: book.format, version: book.version, name: book.name, author: book.author, layout: book.layout, items: node.items };
}

export class BookStore {
  readonly book = signal<Book>(freshBook());
  readonly activeDocId = signal<string>(this.book.peek().documents[0]!.id);
  readonly document = signal<DocumentView>(viewOf(this.book.peek(), this.book.peek().documents[0]!));
  readonly bookGeneration = signal(0);
  /** Raised whenever another document is shown or a book is put in place; views drop their per-document state. */
  readonly viewSwitches = signal(0);

  private readonly index = new DocumentIndex();
  private readonly steps = new BookHistories();
  private readonly trailing = new TrailingRow();
  private readonly images: SourceImages;
  private readonly saves: SaveSchedule;

  readonly trailingRow = this.trailing.row;
  /** Document id to its undo history. */
  readonly histories: Map<string, CommandHistory> = this.steps.byDocument;
  readonly assets: Signal<ReadonlyMap<string, Asset>>;
  readonly revision: Signal<number>;
  readonly savedRevision: Signal<number>;
  readonly filePath: Signal<string | null>;
  readonly modified: ReadonlySignal<boolean>;
  /** Why changes are not reaching the autosave, or null while they do. */
  readonly saveFailure: ReadonlySignal<string | null>;
  readonly canUndo: ReadonlySignal<boolean> = computed(() => {
    void this.document.value;
    return this.steps.canUndo(this.activeNode.id);
  });
  readonly canRedo: ReadonlySignal<boolean> = computed(() => {
    void this.document.value;
    return this.steps.canRedo(this.activeNode.id);
  });

  readonly storage: AutosaveStore;
  /** Settles when the start-up restore has finished, whatever its outcome. */
  readonly ready: Promise<void>;

  constructor(options: BookStoreOptions = {}) {
    this.storage = options.storage ?? createAutosaveStore();
    this.saves = new SaveSchedule(this.storage, {
      book: () => this.book.peek(),
      activeDocId: () => this.activeDocId.peek(),
      findNode: (id) => this.findNodeById(id),
      hasAsset: (id) => this.images.assets.peek().has(id),
    });
    this.images = new SourceImages(this.storage, (asset) => this.saves.writeAssetNow(asset));
    this.assets = this.images.assets;
    this.revision = this.saves.revision;
    this.savedRevision = this.saves.savedRevision;
    this.filePath = this.saves.filePath;
    this.modified = this.saves.modified;
    this.saveFailure = this.saves.failure;
    this.ready = options.restore !== false ? this.saves.holdWritesFor(() => this.restore()) : Promise.resolve();
  }

  get autosave(): AutosaveStore {
    return this.storage;
  }

  /** The tail of the autosave's chain of writes. */
  get saving(): Promise<void> {
    return this.saves.saving;
  }

  get saveTimer(): ReturnType<typeof setTimeout> | null {
    return this.saves.saveTimer;
  }

  // ---- lookups ---------------------------------------------------------------

  findNodeById(id: string): DocumentNode | undefined {
    return this.index.find(this.book.peek().documents, id);
  }

  get activeNode(): DocumentNode {
    return this.findNodeById(this.activeDocId.peek()) ?? this.book.peek().documents[0]!;
  }

  get items(): Row[] {
    return this.document.peek().items;
  }

  // ---- rows ------------------------------------------------------------------

  createItem(type = "text"): Row {
    return { id: newEditorRowId(), type, data: "" };
  }

  createTrailingItem(): Row {
    return newTrailingRow();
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
    this.steps.of(this.activeNode.id).execute(cmd);
    this.refreshRows();
  }

  executeBook(cmd: EditCommand): void {
    this.steps.book.execute(cmd);
    this.touchBook();
  }

  /**
   * Undoes the latest step of the active document and the book; the rows of
   * the active document it changed, when it was a row step that names them.
   */
  undo(): StepRows | null {
    return this.showStep(this.steps.undo(this.activeNode.id));
  }

  /** Redoes the earliest undone step; the rows it changed, as `undo` gives them. */
  redo(): StepRows | null {
    return this.showStep(this.steps.redo(this.activeNode.id));
  }

  private showStep(step: HistoryStep | null): StepRows | null {
    if (!step) return null;
    if (step.kind === "book") {
      this.touchBook();
      return null;
    }
    this.refreshRows();
    return step.cmd.changedRows?.() ?? null;
  }

  setActiveDocument(id: string): void {
    if (id === this.activeDocId.peek() || !this.findNodeById(id)) return;
    this.activeDocId.value = id;
    this.resetEditingState();
    this.saves.markQuietly();
    this.refresh();
  }

  setTrailingRowData(data: string): void {
    this.trailing.setData(data);
  }

  /** The trailing row takes the type and stays the trailing row: nothing is committed, no step. */
  retypeTrailingRow(type: string): void {
    this.trailing.setType(type);
  }

  setTrailingRowType(type: string): void {
    this.trailing.setType(type);
    this.commitTrailingRow();
  }

  commitTrailingRow(): void {
    const row = this.trailingRow.peek();
    const items = this.activeNode.items;
    this.execute(new InsertRowCommand(items, items.length, row));
    this.trailing.renew();
  }

  private changeRow(rowId: string, change: (row: Row) => void): void {
    const row = this.activeNode.items.find((r) => r.id === rowId);
    if (!row) return;
    change(row);
    this.refreshRows();
  }

  /** Sets a row's data without an undo step: the editor records its own step when editing ends. */
  setRowData(rowId: string, data: string): void {
    this.changeRow(rowId, (row) => (row.data = data));
  }

  updateItemType(rowId: string, type: string): void {
    this.changeRow(rowId, (row) => (row.type = type));
  }

  updateItemComment(rowId: string, comment: string): void {
    this.changeRow(rowId, (row) => (row.comment = comment));
  }

  // ---- view and marks --------------------------------------------------------

  private refresh(): void {
    this.document.value = viewOf(this.book.peek(), this.activeNode);
  }

  private refreshRows(): void {
    this.saves.markDocDirty(this.activeNode.id);
    this.refresh();
  }

  /** The skeleton is marked for saving and the book replaced by a copy of itself, so its observers redraw. */
  touchBook(): void {
    this.saves.markSkeletonDirty();
    this.book.value = { ...this.book.peek() };
    this.refresh();
  }

  private resetEditingState(): void {
    this.trailing.renew();
    rowSelection.clear();
    this.viewSwitches.value = this.viewSwitches.peek() + 1;
  }

  markSkeletonDirty(): void {
    this.saves.markSkeletonDirty();
  }

  markSaved(path: string | null): void {
    this.saves.markSaved(path);
  }

  /** The autosave cannot be used (the host could not make its folder): the user is told until a write succeeds. */
  reportStorageUnavailable(reason: string): void {
    this.saves.reportUnavailable(reason);
  }

  /** Writes pending autosave work now; settles when the chain of writes has. */
  flush(): Promise<void> {
    return this.saves.flush();
  }

  // ---- whole books -----------------------------------------------------------

  /** Puts a book in place: active document, histories, editing state. */
  private install(book: Book, assets: Map<string, Asset>, activeId: string | undefined): void {
    this.steps.clear();
    this.assets.value = assets;
    this.book.value = book;
    this.activeDocId.value = activeId && this.findNodeById(activeId) ? activeId : book.documents[0]!.id;
    this.resetEditingState();
    this.refresh();
  }

  async loadBook(book: Book, images: BookImage[] = []): Promise<void> {
    let documents = copyTree(book.documents);
    if (documents.length === 0) documents = [createDocumentNode(defaultDocumentName(1))];
    this.images.revokeAllUrls();
    const assets = assetMapOf(images);
    walkDocuments(documents, (node) => {
      if (node.source && !assets.has(node.source.assetId)) delete node.source;
    });
    this.install({ ...book, documents }, assets, undefined);
    this.bookGeneration.value = this.bookGeneration.peek() + 1;
    // Changes made while the rewrite is under way count.
    this.saves.markLoaded();
    await this.saves.persistAll((state) => snapshotOf(this.book.peek(), this.activeNode.id, state, this.images.stored()));
  }

  async loadBookFile(bytes: Uint8Array): Promise<string[]> {
    const result = readBookFile(bytes);
    for (const repair of result.repairs) console.warn(`[book file] ${repair}`);
    await this.loadBook(result.book, result.assets);
    return result.warnings;
  }

  async newDocument(): Promise<void> {
    const book = freshBook();
    const layout = layoutDefaults();
    if (layout) book.layout = layout;
    await this.loadBook(book);
  }

  async serializeForFile(): Promise<Uint8Array> {
    const book = this.book.peek();
    const images = await this.images.forFile(book.documents);
    return writeBookFile(book, (id) => images.get(id));
  }

  private restore(): Promise<void> {
    return restoreLastBook({
      storage: this.storage,
      book: this.book,
      activeDocId: this.activeDocId,
      saves: this.saves,
      histories: this.steps,
      images: this.images,
      findNodeById: (id) => this.findNodeById(id),
      loadBookFile: (bytes) => this.loadBookFile(bytes),
      install: (book, assets, activeId) => this.install(book, assets, activeId),
      touchBook: () => this.touchBook(),
    });
  }

  // ---- document tree ---------------------------------------------------------

  nextDocumentName(): string {
    return defaultDocumentName(flattenDocuments(this.book.peek().documents).length + 1);
  }

  addDocument(name?: string, parentId?: string, afterId?: string): string {
    const place = placeForNewDocument(this.book.peek().documents, (id) => this.findNodeById(id), parentId, afterId);
    if (!place) return "";
    const node = createDocumentNode(name ?? this.nextDocumentName());
    place.siblings.splice(place.index, 0, node);
    this.index.invalidate();
    this.saves.markDocDirty(node.id);
    this.touchBook();
    return node.id;
  }

  /**
   * Documents at the end of the top level, each with its source image and
   * archetype, as `addDocument`, `setSourceImage` and `setArchetype` make them,
   * put in place as one change: views redraw, and the next autosave write (500 ms
   * on, or at `flush`) stores them with their images as one transaction, so a
   * crash keeps all of them or none. Images stored ahead (`storeImageAhead`) must
   * have been written by then; one whose write failed goes in that transaction.
   */
  addDocuments(items: readonly NewDocument[], options: AddDocumentsOptions = {}): string[] {
    const book = this.book.peek();
    const images = this.images.addMany(
      items.map(({ image }) => image && ("prepared" in image ? image.prepared : prepareImage(image.bytes, image.info.mime))),
    );
    const nodes = items.map(({ name, image, archetypeId }, i) => {
      const node = createDocumentNode(name);
      if (image) node.source = sourceImageOf(images.ids[i]!, image.info);
      if (archetypeId) node.archetypeId = archetypeId;
      return node;
    });
    if ("waitingPages" in options) this.saves.setWaitingPages(options.waitingPages ?? null);
    if (nodes.length > 0) {
      this.saves.addPendingAssets(images.stored);
      for (const node of nodes) this.saves.dirtyDocs.add(node.id);
      batch(() => {
        images.publish();
        // A new list: a write already queued keeps the book it was given, without these.
        this.book.value = { ...book, documents: [...book.documents, ...nodes] };
        this.index.invalidate();
        this.touchBook();
      });
    } else if ("waitingPages" in options) {
      this.saves.markQuietly();
    }
    return nodes.map((node) => node.id);
  }

  /**
   * An image for a document that `addDocuments` will add: its write to the
   * autosave starts now, so many images are written while more are made. Until
   * the document is stored the image is an orphan, which the next start deletes.
   */
  storeImageAhead(bytes: Uint8Array, mime: string): PreparedImage {
    const image = prepareImage(bytes, mime);
    image.written = this.saves.writeAssetNow({ id: image.id, mime, blob: image.blob });
    return image;
  }

  fillDocument(docId: string, rows: Row[]): void {
    const node = this.findNodeById(docId);
    if (!node) return;
    const incoming = rows === node.items ? [...rows] : rows;
    node.items.length = 0;
    for (const row of incoming) node.items.push(row);
    this.steps.drop(docId);
    this.saves.markDocDirty(docId);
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
    const removal = removeFromTree(documents, docId);
    if (!removal) return false;
    if (removal.fresh) this.saves.dirtyDocs.add(removal.fresh.id);
    this.index.invalidate();
    const ids = flattenDocuments([removal.removed]).map((n) => n.id);
    for (const id of ids) {
      this.steps.drop(id);
      this.saves.dirtyDocs.delete(id);
    }
    this.saves.deleteDocumentsNow(ids);
    if (!this.findNodeById(this.activeDocId.peek())) {
      this.activeDocId.value = removal.successor.id;
      this.resetEditingState();
    }
    this.images.releaseUnused(documents);
    this.touchBook();
    return true;
  }

  canMoveDocument(docId: string, direction: MoveDirection): boolean {
    return canMoveInTree(this.book.peek().documents, docId, direction);
  }

  moveDocument(docId: string, direction: MoveDirection): boolean {
    if (!moveInTree(this.book.peek().documents, docId, direction)) return false;
    this.index.invalidate();
    this.touchBook();
    return true;
  }

  // ---- source images and archetypes ------------------------------------------

  async setSourceImage(docId: string, bytes: Uint8Array, info: SourceImageInfo): Promise<string> {
    const node = this.findNodeById(docId);
    if (!node) return "";
    const { id, written } = this.images.add(bytes, info.mime);
    node.source = sourceImageOf(id, info);
    this.images.releaseUnused(this.book.peek().documents);
    this.touchBook();
    if (written) await written;
    return id;
  }

  removeSourceImage(docId: string): void {
    const node = this.findNodeById(docId);
    if (!node?.source) return;
    delete node.source;
    this.images.releaseUnused(this.book.peek().documents);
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
    return this.images.urlOf(node);
  }

  setArchetype(docId: string, archetypeId?: string | null): void {
    const node = this.findNodeById(docId);
    if (!node) return;
    if (archetypeId) node.archetypeId = archetypeId;
    else delete node.archetypeId;
    this.touchBook();
  }

  // ---- book fields and layout ------------------------------------------------

  updateMeta(meta: BookMeta): void {
    const next: Book = { ...this.book.peek() };
    if (meta.name !== undefined) next.name = meta.name;
    if (meta.author !== undefined) next.author = meta.author;
    if (meta.translatorId !== undefined) next.translatorId = meta.translatorId;
    this.book.value = next;
    this.saves.markSkeletonDirty();
    this.refresh();
  }

  updateLayout(fields: Partial<PageLayout>): void {
    const current = this.book.peek().layout;
    const layout: PageLayout = { ...current, ...fields, margins: [...(fields.margins ?? current.margins)] as PageLayout["margins"] };
    this.book.value = { ...this.book.peek(), layout };
    this.saves.markSkeletonDirty();
    this.refresh();
    saveLayoutDefaults(layout);
  }
}
