// The two undoable steps that apply proposals: rows of one document, and new
// documents in the book.
import type { BookStore, EditCommand, Row, StepRows } from "../book";
import { newRowId } from "../book";
import type { Placement, ProposedRow, RowOperation } from "./proposal";

/** A fresh row for a proposed one; every execute makes new ids. */
export function rowFromProposal(row: ProposedRow): Row {
  const made: Row = { id: newRowId(), type: row.type, data: row.data };
  if (row.comment) made.comment = row.comment;
  return made;
}

/**
 * Applies rebased operations whose indexes all refer to the list as it is before
 * the step. The new list is built in one pass over that numbering: at each index,
 * the inserts there in proposal order, then the replacement rows of a replace
 * starting there; rows inside a replaced or deleted range are left out. So an
 * insert inside a replaced range survives, and inserts at one index keep their order.
 */
export class ApplyRowsCommand implements EditCommand {
  private snapshot: Row[] | null = null;
  /** The rows the last execute made and took away, and where the first of them stood. */
  private changed: StepRows = { ids: [], index: -1 };

  constructor(
    private readonly items: Row[],
    private readonly operations: readonly RowOperation[],
    private readonly makeRow: (row: ProposedRow) => Row,
    readonly description: string,
  ) {}

  execute(): void {
    const items = this.items;
    const n = items.length;
    this.snapshot = items.slice();
    const inserts = new Map<number, RowOperation[]>();
    const replaces = new Map<number, RowOperation[]>();
    const removed = new Uint8Array(n);
    for (const op of this.operations) {
      if (op.op === "insert") {
        const at = Math.min(Math.max(op.index, 0), n);
        const list = inserts.get(at);
        if (list) list.push(op);
        else inserts.set(at, [op]);
        continue;
      }
      const start = Math.max(op.index, 0);
      const end = Math.min(start + op.count, n);
      removed.fill(1, start, end);
      if (op.op === "replace" && start < n) {
        const list = replaces.get(start);
        if (list) list.push(op);
        else replaces.set(start, [op]);
      }
    }
    const next: Row[] = [];
    const changed: string[] = [];
    let first = -1;
    const emit = (ops: RowOperation[] | undefined) => {
      if (!ops) return;
      for (const op of ops) {
        if (op.op === "delete") continue;
        for (const row of op.rows) {
          const made = this.makeRow(row);
          next.push(made);
          changed.push(made.id);
        }
      }
    };
    for (let i = 0; i <= n; i++) {
      const before = changed.length;
      emit(inserts.get(i));
      if (i < n) {
        emit(replaces.get(i));
        if (removed[i]) changed.push(items[i]!.id);
        else next.push(items[i]!);
      }
      if (first < 0 && changed.length > before) first = i;
    }
    replaceContents(items, next);
    this.changed = { ids: changed, index: first };
  }

  changedRows(): StepRows {
    return this.changed;
  }

  undo(): void {
    if (this.snapshot) replaceContents(this.items, this.snapshot);
  }
}

/** The list object stays the same: the document and its view share it. */
function replaceContents(items: Row[], rows: readonly Row[]): void {
  items.length = rows.length;
  for (let i = 0; i < rows.length; i++) items[i] = rows[i]!;
}

export interface DocumentToCreate {
  name: string;
  rows: () => Row[];
}

export type DocumentTreeStore = Pick<BookStore, "addDocument" | "fillDocument" | "deleteDocument">;

export class CreateDocumentsCommand implements EditCommand {
  createdIds: string[] = [];

  constructor(
    private readonly store: DocumentTreeStore,
    private readonly anchorId: string,
    private readonly placement: Placement,
    private readonly documents: readonly DocumentToCreate[],
    readonly description: string,
  ) {}

  execute(): void {
    this.createdIds = [];
    let after = this.anchorId;
    for (const doc of this.documents) {
      const id =
        this.placement === "children" ? this.store.addDocument(doc.name, this.anchorId) : this.store.addDocument(doc.name, undefined, after);
      if (!id) continue;
      after = id;
      this.createdIds.push(id);
      this.store.fillDocument(id, doc.rows());
    }
  }

  undo(): void {
    for (let i = this.createdIds.length - 1; i >= 0; i--) this.store.deleteDocument(this.createdIds[i]!);
    this.createdIds = [];
  }
}
