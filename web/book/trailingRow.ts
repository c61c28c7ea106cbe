// The empty row the editor shows below the active document's last row. It is
// not part of the document and never saved; typing into it makes no step, and
// committing it appends it, id and all, as one step.
import { signal } from "@preact/signals";
import { newTrailingRowId } from "./ids";
import type { Row } from "./model";

export function newTrailingRow(): Row {
  return { id: newTrailingRowId(), type: "text", data: "" };
}

export class TrailingRow {
  readonly row = signal<Row>(newTrailingRow());

  setData(data: string): void {
    this.row.value = { ...this.row.peek(), data };
  }

  setType(type: string): void {
    this.row.value = { ...this.row.peek(), type };
  }

  /** A new empty row takes its place; what was typed and not committed goes. */
  renew(): void {
    this.row.value = newTrailingRow();
  }
}
