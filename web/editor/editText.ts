// The undo step of text edits. Successive edits of one row merge into one step.
import type { EditCommand, Row, StepRows } from "../book";

export class EditTextCommand implements EditCommand {
  readonly description: string = "Edit text";
  /** Whether it takes in the next edit of its row, and is taken in by the one before. */
  protected readonly joins: boolean = true;
  constructor(
    private readonly rows: Row[],
    readonly rowId: string,
    readonly prevData: string,
    public newData: string,
  ) {}

  private set(data: string): void {
    const row = this.rows.find((r) => r.id === this.rowId);
    if (row) row.data = data;
  }

  execute(): void {
    this.set(this.newData);
  }

  undo(): void {
    this.set(this.prevData);
  }

  changedRows(): StepRows {
    return { ids: [this.rowId], index: -1 };
  }

  merge(next: EditCommand): boolean {
    if (!(next instanceof EditTextCommand) || !this.joins || !next.joins || next.rowId !== this.rowId || next.rows !== this.rows) return false;
    this.newData = next.newData;
    this.set(this.newData);
    return true;
  }
}

/** A cell's text cut to the clipboard: a step of its own, apart from the typing before and after it. */
export class CutTextCommand extends EditTextCommand {
  override readonly description = "Cut text";
  protected override readonly joins = false;
}
