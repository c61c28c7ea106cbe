// The undo step of text edits. Successive edits of one row merge into one step.
import type { EditCommand, Row } from "../book";

export class EditTextCommand implements EditCommand {
  readonly description = "Edit text";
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

  merge(next: EditCommand): boolean {
    if (!(next instanceof EditTextCommand) || next.rowId !== this.rowId || next.rows !== this.rows) return false;
    this.newData = next.newData;
    this.set(this.newData);
    return true;
  }
}
