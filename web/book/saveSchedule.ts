// When the open book goes to the autosave, and whether it has unsaved changes.
// Every change marks what it touched (the book's skeleton or a document's rows),
// raises the revision and restarts one timer; when the timer runs out, only what
// was marked is written, as one transaction, on one chain of writes that run one
// after another. A write that fails leaves its marks in place and is tried again
// later, waiting longer after each failure; `failure` says why meanwhile.
import { computed, signal, type ReadonlySignal } from "@preact/signals";
import {
  logWriteFailure,
  type AutosaveChanges,
  type AutosaveSnapshot,
  type AutosaveStore,
  type StoredAsset,
  type StoredDocument,
  type StoredWaitingPages,
} from "./autosave";
import { findDocument, type Book, type DocumentNode } from "./model";
import { sameFileState, storedBookOf, storedDocumentOf, type FileState } from "./storedBook";

const AUTOSAVE_DELAY_MS = 500;
/** How long to wait before trying again after the first, second, … failure in a row. */
const RETRY_DELAYS_MS = [1000, 2000, 5000, 10000, 30000];

/** What the schedule reads of the open book when it writes. */
export interface SaveSource {
  book(): Book;
  activeDocId(): string;
  /** A document of the current tree, by id. */
  findNode(id: string): DocumentNode | undefined;
  /** Whether an image is still in the book's assets. */
  hasAsset(id: string): boolean;
}

/** Everything one write takes over from the marks. */
interface Work {
  rewrite: ((state: FileState) => AutosaveSnapshot) | null;
  skeleton: boolean;
  docs: string[];
  deletedDocs: string[];
  assets: StoredAsset[];
  waitingPages: { record: StoredWaitingPages | null } | null;
}

function reasonOf(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

export class SaveSchedule {
  readonly revision = signal(0);
  readonly savedRevision = signal(0);
  readonly filePath = signal<string | null>(null);
  readonly modified: ReadonlySignal<boolean> = computed(() => this.revision.value !== this.savedRevision.value);
  /** Why changes are not reaching the autosave, or null while they do. */
  readonly failure = signal<string | null>(null);
  /** Documents whose rows await saving. */
  readonly dirtyDocs = new Set<string>();
  skeletonDirty = false;
  /** Images to write with the next write: new ones that go with their documents, and failed ones. */
  private readonly pendingAssets = new Map<string, StoredAsset>();
  /** Records of deleted documents whose deletion failed. */
  private readonly deletedDocs = new Set<string>();
  private waitingPages: { record: StoredWaitingPages | null } | null = null;
  private rewrite: ((state: FileState) => AutosaveSnapshot) | null = null;
  /** Failures in a row; the next try waits the longer the more there were. */
  private failures = 0;
  /** Counts every failure, so a write that succeeds does not clear one that came while it ran. */
  private failureSerial = 0;
  /** The tail of the chain of writes. */
  saving: Promise<void> = Promise.resolve();
  saveTimer: ReturnType<typeof setTimeout> | null = null;

  /** True until the start-up restore has settled. */
  private restoring = false;
  private restored: Promise<void> = Promise.resolve();
  /** The modified state and file path as the autosave's book record last had them. */
  private storedFileState: FileState = { modified: false, filePath: null };

  constructor(
    private readonly storage: AutosaveStore,
    private readonly source: SaveSource,
  ) {}

  /** Runs the start-up restore, holding back every write until it settles; the answer never fails. */
  holdWritesFor(restore: () => Promise<void>): Promise<void> {
    this.restoring = true;
    this.restored = restore()
      .catch(() => {})
      .finally(() => {
        this.restoring = false;
      });
    return this.restored;
  }

  markDocDirty(id: string): void {
    this.dirtyDocs.add(id);
    this.schedule();
  }

  markSkeletonDirty(): void {
    this.skeletonDirty = true;
    this.schedule();
  }

  /** Marks the skeleton and these documents for saving without making the book modified. */
  markQuietly(docIds: Iterable<string> = []): void {
    this.skeletonDirty = true;
    for (const id of docIds) this.dirtyDocs.add(id);
    this.schedule(true);
  }

  /** Images that go to the autosave with the next write, in the same transaction as the book record. */
  addPendingAssets(assets: StoredAsset[]): void {
    for (const asset of assets) this.pendingAssets.set(asset.id, asset);
  }

  /** The waiting import pages to put (or, with null, to delete) with the next write. */
  setWaitingPages(record: StoredWaitingPages | null): void {
    this.waitingPages = { record };
  }

  /** Writes an image now, outside the chain; when that fails, the next write takes it. */
  writeAssetNow(asset: StoredAsset): Promise<void> {
    return this.storage.putAsset(asset).catch((error) => {
      this.pendingAssets.set(asset.id, asset);
      this.failedOutsideChain("saving an image", error);
    });
  }

  /** Deletes these documents' records now, outside the chain; when that fails, the next write does. */
  deleteDocumentsNow(ids: string[]): void {
    this.storage.deleteDocuments(ids).catch((error) => {
      for (const id of ids) this.deletedDocs.add(id);
      this.failedOutsideChain("deleting documents", error);
    });
  }

  /**
   * The autosave cannot be used at all (its database or its folder cannot be
   * opened): said at once, tried again at the next change. The first reason
   * given stays until a write succeeds.
   */
  reportUnavailable(error: unknown): void {
    console.error("[autosave] the autosave cannot be used:", error);
    if (this.failure.peek() === null) this.failure.value = reasonOf(error);
  }

  /** A quiet save is written like any other but does not make the book modified. */
  private schedule(quiet = false): void {
    if (!quiet) this.revision.value = this.revision.peek() + 1;
    // While writes fail, changes wait for the next try instead of putting it off.
    if (this.failures > 0 && this.saveTimer !== null) return;
    this.startTimer(this.failures > 0 ? this.retryDelay() : AUTOSAVE_DELAY_MS);
  }

  private retryDelay(): number {
    return RETRY_DELAYS_MS[Math.min(this.failures, RETRY_DELAYS_MS.length) - 1] ?? AUTOSAVE_DELAY_MS;
  }

  private startTimer(delay: number): void {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => {
      this.saveTimer = null;
      void this.flush();
    }, delay);
  }

  private cancelTimer(): void {
    if (this.saveTimer !== null) clearTimeout(this.saveTimer);
    this.saveTimer = null;
  }

  private fileState(): FileState {
    return { modified: this.modified.peek(), filePath: this.filePath.peek() };
  }

  markSaved(path: string | null): void {
    this.savedRevision.value = this.revision.peek();
    this.filePath.value = path;
    // The autosave learns that the book was saved, and where, so a restart does not take it for unsaved.
    if (!sameFileState(this.fileState(), this.storedFileState)) this.schedule(true);
  }

  /** A book was put in place whole: it is unmodified and has no file yet. */
  markLoaded(): void {
    this.savedRevision.value = this.revision.peek();
    this.filePath.value = null;
  }

  /** The restored book is as stored, unsaved changes and file included. */
  markRestored(state: FileState): void {
    this.savedRevision.value = this.revision.peek() - (state.modified ? 1 : 0);
    this.filePath.value = state.filePath;
    this.storedFileState = state;
  }

  flush(): Promise<void> {
    // Until the stored book has been read, writing the placeholder would replace it.
    if (this.restoring) return this.restored.then(() => this.flush());
    this.cancelTimer();
    const work = this.takeWork();
    const nothing =
      !work.rewrite &&
      !work.skeleton &&
      work.docs.length === 0 &&
      work.deletedDocs.length === 0 &&
      work.assets.length === 0 &&
      !work.waitingPages;
    if (nothing && sameFileState(this.fileState(), this.storedFileState)) return this.saving;
    return this.write(work);
  }

  /** Rewrites the whole autosave; what it writes is taken when the task runs. */
  persistAll(snapshot: (state: FileState) => AutosaveSnapshot): Promise<void> {
    this.cancelTimer();
    this.rewrite = snapshot;
    return this.write(this.takeWork());
  }

  /** Takes every mark over; they are put back when the write fails. */
  private takeWork(): Work {
    const work: Work = {
      rewrite: this.rewrite,
      skeleton: this.skeletonDirty,
      docs: [...this.dirtyDocs],
      deletedDocs: [...this.deletedDocs],
      assets: [...this.pendingAssets.values()],
      waitingPages: this.waitingPages,
    };
    this.rewrite = null;
    this.dirtyDocs.clear();
    this.skeletonDirty = false;
    this.deletedDocs.clear();
    this.pendingAssets.clear();
    this.waitingPages = null;
    return work;
  }

  /** A failed write's marks join those made since; what was marked since wins. */
  private putBack(work: Work): void {
    this.rewrite ??= work.rewrite;
    this.skeletonDirty ||= work.skeleton;
    for (const id of work.docs) this.dirtyDocs.add(id);
    for (const id of work.deletedDocs) this.deletedDocs.add(id);
    for (const asset of work.assets) if (!this.pendingAssets.has(asset.id)) this.pendingAssets.set(asset.id, asset);
    this.waitingPages ??= work.waitingPages;
  }

  private write(work: Work): Promise<void> {
    const serial = this.failureSerial;
    const book = this.source.book();
    const activeId = this.source.activeDocId();
    const task = async () => {
      // Rows and the modified state are taken together, so a stored "not modified"
      // never stands beside rows typed after the book was saved.
      const state = this.fileState();
      if (work.rewrite) {
        // The whole book, read now, covers every other mark.
        await this.storage.replaceAll(work.rewrite(state));
        this.storedFileState = state;
        work = { ...work, rewrite: null, skeleton: false, docs: [], deletedDocs: [], assets: [] };
        if (work.waitingPages) await this.storage.saveChanges({ waitingPages: work.waitingPages });
        return;
      }
      const documents: StoredDocument[] = [];
      for (const id of work.docs) {
        const node = this.source.book().documents === book.documents ? this.source.findNode(id) : findDocument(book.documents, id);
        if (node) documents.push(storedDocumentOf(node));
      }
      const changes: AutosaveChanges = {
        documents,
        deletedDocuments: work.deletedDocs,
        // An image released meanwhile is not written back.
        assets: work.assets.filter((asset) => this.source.hasAsset(asset.id)),
      };
      const writesBook = work.skeleton || !sameFileState(state, this.storedFileState);
      if (writesBook) changes.book = storedBookOf(book, activeId, state);
      if (work.waitingPages) changes.waitingPages = work.waitingPages;
      await this.storage.saveChanges(changes);
      if (writesBook) this.storedFileState = state;
    };
    this.saving = this.saving.then(task).then(
      () => this.succeeded(serial),
      (error: unknown) => {
        this.putBack(work);
        this.failed(work.rewrite ? "rewriting the autosave" : "saving the book", error);
      },
    );
    return this.saving;
  }

  private succeeded(serial: number): void {
    if (serial !== this.failureSerial) return;
    this.failures = 0;
    if (this.failure.peek() !== null) this.failure.value = null;
  }

  /** A write of the chain failed: says why, and tries again later, the later the more tries failed in a row. */
  private failed(what: string, error: unknown): void {
    this.noteFailure(what, error);
    this.failures++;
    this.startTimer(this.retryDelay());
  }

  /** A write outside the chain failed: says why; the chain tries again, not sooner than a try already due. */
  private failedOutsideChain(what: string, error: unknown): void {
    this.noteFailure(what, error);
    this.failures = Math.max(this.failures, 1);
    if (this.saveTimer === null) this.startTimer(this.retryDelay());
  }

  /** The first reason stays until a write succeeds: the user was told that one. */
  private noteFailure(what: string, error: unknown): void {
    logWriteFailure(what, error);
    this.failureSerial++;
    if (this.failure.peek() === null) this.failure.value = reasonOf(error);
  }
}
