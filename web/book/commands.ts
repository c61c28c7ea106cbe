// Undoable edits and the history that orders them.
import type { Row } from "./model";

export interface EditCommand {
  execute(): void;
  undo(): void;
  /** May absorb the next command into this one; true when it did. */
  merge?(next: EditCommand): boolean;
  /** The rows the step changes, so that a view can show them after an undo or a redo. */
  changedRows?(): StepRows;
  readonly description: string;
}

/**
 * The rows a step changes: their ids, and the index where the first of them
 * stands (-1 when it does not matter), which tells where rows that an undo or
 * a redo took away were.
 */
export interface StepRows {
  ids: readonly string[];
  index: number;
}

export interface HistoryEntry {
  cmd: EditCommand;
  seq: number;
}

// One counter for every history, so a larger number is always a later step.
let nextSeq = 1;
function takeSeq(): number {
  return nextSeq++;
}

export class CommandHistory {
  past: HistoryEntry[] = [];
  future: HistoryEntry[] = [];

  execute(cmd: EditCommand): void {
    const last = this.past[this.past.length - 1];
    if (last?.cmd.merge && last.cmd.merge(cmd)) {
      last.seq = takeSeq();
      this.future = [];
      return;
    }
    cmd.execute();
    this.past.push({ cmd, seq: takeSeq() });
    this.future = [];
  }

  /** Undoes the last step; the step, or null when there was none. */
  undo(): EditCommand | null {
    const entry = this.past.pop();
    if (!entry) return null;
    entry.cmd.undo();
    this.future.push(entry);
    return entry.cmd;
  }

  /** Redoes the next step; the step, or null when there was none. */
  redo(): EditCommand | null {
    const entry = this.future.pop();
    if (!entry) return null;
    entry.cmd.execute();
    this.past.push(entry);
    return entry.cmd;
  }

  canUndo(): boolean {
    return this.past.length > 0;
  }

  canRedo(): boolean {
    return this.future.length > 0;
  }

  undoSeq(): number {
    return this.past.length ? this.past[this.past.length - 1]!.seq : -1;
  }

  redoSeq(): number {
    return this.future.length ? this.future[this.future.length - 1]!.seq : -1;
  }

  clear(): void {
    this.past = [];
    this.future = [];
  }
}

export class InsertRowCommand implements EditCommand {
  readonly description = "Insert row";
  constructor(
    private readonly items: Row[],
    private readonly index: number,
    private readonly item: Row,
  ) {}
  execute(): void {
    this.items.splice(this.index, 0, this.item);
  }
  undo(): void {
    this.items.splice(this.index, 1);
  }
  changedRows(): StepRows {
    return { ids: [this.item.id], index: this.index };
  }
}

export class DeleteRowCommand implements EditCommand {
  readonly description = "Delete row";
  deletedItem: Row | undefined;
  constructor(
    private readonly items: Row[],
    private readonly index: number,
  ) {}
  execute(): void {
    this.deletedItem = this.items.splice(this.index, 1)[0];
  }
  undo(): void {
    if (this.deletedItem) this.items.splice(this.index, 0, this.deletedItem);
  }
  changedRows(): StepRows {
    return { ids: this.deletedItem ? [this.deletedItem.id] : [], index: this.index };
  }
}

export class PasteRowsCommand implements EditCommand {
  readonly description: string;
  constructor(
    private readonly items: Row[],
    private readonly index: number,
    private readonly newItems: Row[],
  ) {
    const n = newItems.length;
    this.description = `Paste ${n} row${n > 1 ? "s" : ""}`;
  }
  execute(): void {
    this.items.splice(this.index, 0, ...this.newItems);
  }
  undo(): void {
    this.items.splice(this.index, this.newItems.length);
  }
  changedRows(): StepRows {
    return { ids: this.newItems.map((r) => r.id), index: this.index };
  }
}

export class MoveRowCommand implements EditCommand {
  readonly description = "Move row";
  private moved: Row | undefined;
  constructor(
    private readonly items: Row[],
    private readonly fromIndex: number,
    private readonly toIndex: number,
  ) {}
  private move(from: number, to: number): void {
    const [row] = this.items.splice(from, 1);
    if (row) this.items.splice(to, 0, row);
    this.moved = row;
  }
  execute(): void {
    this.move(this.fromIndex, this.toIndex);
  }
  undo(): void {
    this.move(this.toIndex, this.fromIndex);
  }
  changedRows(): StepRows {
    return { ids: this.moved ? [this.moved.id] : [], index: -1 };
  }
}

export class ChangeRowTypeCommand implements EditCommand {
  readonly description = "Change row type";
  private prevType: string | undefined;
  constructor(
    private readonly items: Row[],
    private readonly rowId: string,
    private readonly newType: string,
  ) {}
  execute(): void {
    const row = this.items.find((r) => r.id === this.rowId);
    if (!row) return;
    this.prevType = row.type;
    row.type = this.newType;
  }
  undo(): void {
    const row = this.items.find((r) => r.id === this.rowId);
    if (row && this.prevType !== undefined) row.type = this.prevType;
  }
  changedRows(): StepRows {
    return { ids: [this.rowId], index: -1 };
  }
}

export class CompositeCommand implements EditCommand {
  constructor(
    readonly description: string,
    readonly commands: EditCommand[],
  ) {}
  execute(): void {
    for (const c of this.commands) c.execute();
  }
  undo(): void {
    for (let i = this.commands.length - 1; i >= 0; i--) this.commands[i]!.undo();
  }
  /** The rows of its parts; the index of the first row any of them took away. */
  changedRows(): StepRows {
    const ids: string[] = [];
    let index = -1;
    for (const c of this.commands) {
      const part = c.changedRows?.();
      if (!part) continue;
      ids.push(...part.ids);
      if (part.index >= 0 && (index < 0 || part.index < index)) index = part.index;
    }
    return { ids, index };
  }
}
