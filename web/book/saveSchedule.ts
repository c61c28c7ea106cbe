// When the open book goes to the autosave, and whether it has unsaved changes.
// Every change marks what it touched (the book's skeleton or a document's rows),
// raises the revision and restarts one timer; when the timer runs out, only what
// was marked is written, on one chain of writes that run one after another.
import { computed, signal, type ReadonlySignal } from "@preact/signals";
import { logWriteFailure, type AutosaveSnapshot, type AutosaveStore, type StoredDocument } from "./autosave";
import { findDocument, type Book, type DocumentNode } from "./model";
import { sameFileState, storedBookOf, storedDocumentOf, type FileState } from "./storedBook";

const AUTOSAVE_DELAY_MS = 500;

/** What the schedule reads of the open book when it writes. */
export interface SaveSource {
  book(): Book;
  activeDocId(): string;
  /** A document of the current tree, by id. */
  findNode(id: string): DocumentNode | undefined;
}

export class SaveSchedule {
  readonly revision = signal(0);
  readonly savedRevision = signal(0);
  readonly filePath = signal<string | null>(null);
  readonly modified: ReadonlySignal<boolean> = computed(() => this.revision.value !== this.savedRevision.value);
  /** Documents whose rows await saving. */
  readonly dirtyDocs = new Set<string>();
  skeletonDirty = false;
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

  /** A quiet save is written like any other but does not make the book modified. */
  private schedule(quiet = false): void {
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
    const ids = [...this.dirtyDocs];
    const skeleton = this.skeletonDirty;
    this.dirtyDocs.clear();
    this.skeletonDirty = false;
    if (ids.length === 0 && !skeleton && sameFileState(this.fileState(), this.storedFileState)) return this.saving;
    const book = this.source.book();
    const activeId = this.source.activeDocId();
    return this.enqueue("saving the book", async () => {
      // Rows and the modified state are taken together, so a stored "not modified"
      // never stands beside rows typed after the book was saved.
      const state = this.fileState();
      const docs: StoredDocument[] = [];
      for (const id of ids) {
        const node = this.source.book().documents === book.documents ? this.source.findNode(id) : findDocument(book.documents, id);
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
  persistAll(snapshot: (state: FileState) => AutosaveSnapshot): Promise<void> {
    this.cancelTimer();
    this.dirtyDocs.clear();
    this.skeletonDirty = false;
    return this.enqueue("rewriting the autosave", async () => {
      const state = this.fileState();
      await this.storage.replaceAll(snapshot(state));
      this.storedFileState = state;
    });
  }
}
