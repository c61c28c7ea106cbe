// The undo histories of the open book: one per document for its row steps and
// one for book steps. Their steps are numbered from one counter, so undo takes
// the later of the two last steps and redo the earlier of the two next ones,
// replaying steps in the order the user made them.
import { CommandHistory, type EditCommand } from "./commands";

/** Which history an undo or redo worked on, and the step it took. */
export interface HistoryStep {
  kind: "book" | "document";
  cmd: EditCommand;
}

export class BookHistories {
  /** Document id to its history, made on first use. */
  readonly byDocument = new Map<string, CommandHistory>();
  readonly book = new CommandHistory();

  of(docId: string): CommandHistory {
    let history = this.byDocument.get(docId);
    if (!history) {
      history = new CommandHistory();
      this.byDocument.set(docId, history);
    }
    return history;
  }

  canUndo(docId: string): boolean {
    return this.of(docId).canUndo() || this.book.canUndo();
  }

  canRedo(docId: string): boolean {
    return this.of(docId).canRedo() || this.book.canRedo();
  }

  /** Undoes the later of the document's and the book's last steps; null when neither has one. */
  undo(docId: string): HistoryStep | null {
    const doc = this.of(docId);
    if (!doc.canUndo() && !this.book.canUndo()) return null;
    const kind = this.book.undoSeq() > doc.undoSeq() ? "book" : "document";
    const cmd = (kind === "book" ? this.book : doc).undo();
    return cmd && { kind, cmd };
  }

  /** Redoes the earlier of the document's and the book's next steps; null when neither has one. */
  redo(docId: string): HistoryStep | null {
    const doc = this.of(docId);
    if (!doc.canRedo() && !this.book.canRedo()) return null;
    const d = doc.redoSeq();
    const b = this.book.redoSeq();
    const kind = b >= 0 && (d < 0 || b < d) ? "book" : "document";
    const cmd = (kind === "book" ? this.book : doc).redo();
    return cmd && { kind, cmd };
  }

  /** Drops a document's history: its rows were replaced wholesale, or it is gone. */
  drop(docId: string): void {
    this.byDocument.delete(docId);
  }

  /** The histories these documents have, to hand to `adopt` after a book is put in place. */
  take(docIds: Iterable<string>): Map<string, CommandHistory> {
    const taken = new Map<string, CommandHistory>();
    for (const id of docIds) {
      const history = this.byDocument.get(id);
      if (history) taken.set(id, history);
    }
    return taken;
  }

  adopt(histories: ReadonlyMap<string, CommandHistory>): void {
    for (const [id, history] of histories) this.byDocument.set(id, history);
  }

  clear(): void {
    this.byDocument.clear();
    this.book.clear();
  }
}
