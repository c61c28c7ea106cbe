// Row commands behind the editor's row keys and the Home tab, and the row clipboard.
import {
  bookStore,
  ChangeRowTypeCommand,
  CompositeCommand,
  DeleteRowCommand,
  InsertRowCommand,
  MoveRowCommand,
  newRowId,
  PasteRowsCommand,
  rowSelection,
  type EditCommand,
  type Row,
} from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { formatMessage } from "../i18n";
import type { Announce, HostAdapter } from "../host";
import { focusCellAfterFrame, focusedCell, startEditingRow } from "./cellFocus";
import { CutTextCommand } from "./editText";
import { rowBraille } from "./rowBraille";
import { uiState } from "./uiState";

// ---- the row clipboard -------------------------------------------------------

/** Rows as compact JSON: type, data and the comment when there is one; no ids. */
export function rowsToClipboardText(rows: readonly Row[]): string {
  return JSON.stringify(
    rows.map((r) => (r.comment !== undefined && r.comment !== "" ? { type: r.type, data: r.data, comment: r.comment } : { type: r.type, data: r.data })),
  );
}

/** New rows from clipboard text; elements that are not rows are skipped, unreadable text gives none. */
export function parseRowClipboard(text: string): Row[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const rows: Row[] = [];
  for (const el of parsed) {
    if (typeof el !== "object" || el === null) continue;
    const { type, data, comment } = el as Record<string, unknown>;
    if (typeof type !== "string" || typeof data !== "string") continue;
    const row: Row = { id: newRowId(), type, data };
    if (typeof comment === "string" && comment !== "") row.comment = comment;
    rows.push(row);
  }
  return rows;
}

// ---- targets -----------------------------------------------------------------

function items(): Row[] {
  return bookStore.activeNode.items;
}

function isTrailing(id: string): boolean {
  return bookStore.trailingRow.peek().id === id;
}

export function targetRowIds(): string[] {
  const rows = items();
  const selected = rowSelection.selectedIds.value;
  if (selected.size > 0) return rows.filter((r) => selected.has(r.id)).map((r) => r.id);
  const cell = uiState.activeCell.value;
  if (cell && rows.some((r) => r.id === cell.id)) return [cell.id];
  return [];
}

export function hasRowTargets(): boolean {
  return rowSelection.selectedIds.value.size > 0 || uiState.activeCell.value !== null;
}

function targetIndices(): number[] {
  const rows = items();
  const ids = new Set(targetRowIds());
  const out: number[] = [];
  rows.forEach((r, i) => {
    if (ids.has(r.id)) out.push(i);
  });
  return out;
}

export function canMoveRows(direction: "up" | "down"): boolean {
  void bookStore.document.value;
  const idx = targetIndices();
  if (idx.length === 0) return false;
  return direction === "up" ? idx[0]! > 0 : idx[idx.length - 1]! < items().length - 1;
}

export function currentRowType(): string | null {
  void bookStore.document.value;
  const cell = uiState.activeCell.value;
  if (cell) {
    const row = items().find((r) => r.id === cell.id) ?? (isTrailing(cell.id) ? bookStore.trailingRow.value : undefined);
    return row ? row.type : null;
  }
  const ids = new Set(targetRowIds());
  const types = new Set(items().filter((r) => ids.has(r.id)).map((r) => r.type));
  return types.size === 1 ? [...types][0]! : null;
}

function runSteps(description: string, cmds: EditCommand[], alwaysComposite = false): void {
  if (cmds.length === 0) return;
  bookStore.execute(cmds.length === 1 && !alwaysComposite ? cmds[0]! : new CompositeCommand(description, cmds));
}

// ---- row commands ------------------------------------------------------------

export function deleteRows(announce: Announce): void {
  const idx = targetIndices();
  if (idx.length === 0) return;
  uiState.exitEdit("none");
  const rows = items();
  const cmds = [...idx].reverse().map((i) => new DeleteRowCommand(rows, i));
  runSteps("Delete rows", cmds);
  rowSelection.clear();
  const top = idx[0]!;
  const after = items();
  const focusId = after.length === 0 ? bookStore.trailingRow.peek().id : after[Math.min(top, after.length - 1)]!.id;
  focusCellAfterFrame(focusId, "content");
  announce(formatMessage("announce.rowsDeleted", "Deleted {count, plural, one {# row} other {# rows}}", { count: idx.length }));
}

export function moveRows(direction: "up" | "down", announce: Announce): void {
  const idx = targetIndices();
  if (idx.length === 0) return;
  let remembered = null;
  if (rowSelection.selectedIds.peek().size === 0) {
    remembered = uiState.activeCell.peek();
    uiState.exitEdit("none");
  }
  const rows = items();
  if (direction === "up") {
    if (idx[0] === 0) return;
    runSteps("Move rows up", idx.map((i) => new MoveRowCommand(rows, i, i - 1)), true);
    announce(formatMessage("announce.movedUp", "Moved up"));
  } else {
    if (idx[idx.length - 1] === rows.length - 1) return;
    runSteps("Move rows down", [...idx].reverse().map((i) => new MoveRowCommand(rows, i, i + 1)), true);
    announce(formatMessage("announce.movedDown", "Moved down"));
  }
  if (remembered) focusCellAfterFrame(remembered.id, remembered.col);
}

/**
 * Ends an edit of the trailing row without the commit its exit routine makes
 * for typed text, so that the caller commits the row once, as one step.
 */
function exitTrailingEdit(): void {
  const data = bookStore.trailingRow.peek().data;
  if (data === "") {
    uiState.exitEdit("none");
    return;
  }
  bookStore.setTrailingRowData("");
  uiState.exitEdit("none");
  bookStore.setTrailingRowData(data);
}

export function insertRow(where: "above" | "below", announce: Announce): void {
  const idx = targetIndices();
  const message = () =>
    where === "above"
      ? formatMessage("announce.rowInsertedAbove", "Row inserted above")
      : formatMessage("announce.rowInsertedBelow", "Row inserted below");
  if (idx.length === 0) {
    const cell = uiState.activeCell.peek();
    if (!cell || !isTrailing(cell.id)) return;
    exitTrailingEdit();
    if (where === "below") {
      bookStore.commitTrailingRow();
      startEditingRow(bookStore.trailingRow.peek().id);
    } else {
      const row = bookStore.createItem(bookStore.trailingRow.peek().type);
      const rows = items();
      bookStore.execute(new InsertRowCommand(rows, rows.length, row));
      startEditingRow(row.id);
    }
    announce(message());
    return;
  }
  uiState.exitEdit("none");
  const rows = items();
  const anchor = where === "above" ? idx[0]! : idx[idx.length - 1]!;
  const row = bookStore.createItem(rows[anchor]?.type ?? "text");
  bookStore.execute(new InsertRowCommand(rows, where === "above" ? anchor : anchor + 1, row));
  rowSelection.clear();
  startEditingRow(row.id);
  announce(message());
}

export function changeRowType(type: string, announce: Announce): void {
  const selected = rowSelection.selectedIds.peek();
  const cell = uiState.activeCell.peek();
  const ids = selected.size > 0 ? [...selected] : cell ? [cell.id] : [];
  if (ids.length === 0) return;
  if (ids.length === 1 && isTrailing(ids[0]!)) {
    exitTrailingEdit();
    const trailing = bookStore.trailingRow.peek();
    if (trailing.data === "") {
      // Nothing to commit yet: the row goes on being typed into, and what is typed has the new type.
      bookStore.retypeTrailingRow(type);
      startEditingRow(trailing.id);
      announce(formatMessage("announce.rowType", "Type: {type}", { type: rowTypeDisplayName(type) }));
      return;
    }
    bookStore.setTrailingRowType(type);
    startEditingRow(bookStore.trailingRow.peek().id);
    return;
  }
  // A row whose text was being edited goes on being edited under its new type.
  const wasEditing = uiState.editingCellRef.peek();
  uiState.exitEdit("none");
  const rows = items();
  const present = new Set(rows.map((r) => r.id));
  const cmds = ids.filter((id) => present.has(id)).map((id) => new ChangeRowTypeCommand(rows, id, type));
  if (cmds.length === 0) return;
  runSteps("Change row type", cmds);
  if (wasEditing && wasEditing.col === "content" && ids.includes(wasEditing.id)) startEditingRow(wasEditing.id);
  announce(formatMessage("announce.rowType", "Type: {type}", { type: rowTypeDisplayName(type) }));
}

export function insertPageBreak(announce: Announce): void {
  const cell = uiState.activeCell.peek();
  const targets = targetRowIds();
  let anchor = cell?.id ?? targets[targets.length - 1];
  if (!anchor) return;
  uiState.exitEdit("none");
  if (isTrailing(anchor)) {
    if (bookStore.trailingRow.peek().data === "") return;
    bookStore.commitTrailingRow();
  } else if (!items().some((r) => r.id === anchor)) {
    return;
  }
  const pageBreak = bookStore.insertRowAfter(anchor, "page-break");
  const text = bookStore.insertRowAfter(pageBreak.id, "text");
  anchor = text.id;
  startEditingRow(anchor);
  announce(formatMessage("announce.pageBreakInserted", "Page break inserted"));
}

// ---- clipboard ---------------------------------------------------------------

function rowOfCell(id: string): Row | undefined {
  return items().find((r) => r.id === id) ?? (isTrailing(id) ? bookStore.trailingRow.peek() : undefined);
}

function selectedRows(): Row[] {
  const selected = rowSelection.selectedIds.peek();
  return items().filter((r) => selected.has(r.id));
}

/** Text of a type cell for the clipboard: the English module name, empty for text rows. */
export function typeClipboardText(type: string): string {
  if (type === "text" || !ModuleRegistry.has(type)) return "";
  return ModuleRegistry.get(type).displayName;
}

/** The registered type whose English name matches the text, ignoring case. */
export function typeFromClipboardText(text: string): string | null {
  const wanted = text.trim().toLowerCase();
  const match = ModuleRegistry.list().find((m) => m.displayName.toLowerCase() === wanted);
  return match ? match.type : null;
}

function setCellType(id: string, type: string): void {
  if (isTrailing(id)) bookStore.setTrailingRowType(type);
  else bookStore.updateItemType(id, type);
}

function setCellData(id: string, data: string): void {
  if (isTrailing(id)) bookStore.setTrailingRowData(data);
  else bookStore.setRowData(id, data);
}

function writeClipboard(host: HostAdapter, text: string): void {
  void host.clipboard.writeText(text).catch(() => {});
}

export function copySelection(host: HostAdapter, announce: Announce): void {
  const rows = selectedRows();
  if (rowSelection.selectedIds.peek().size > 0) {
    writeClipboard(host, rowsToClipboardText(rows));
    announce(formatMessage("announce.copied", "Copied {count, plural, one {# row} other {# rows}}", { count: rows.length }));
    return;
  }
  const cell = focusedCell();
  const row = cell && rowOfCell(cell.id);
  if (!cell || !row) return;
  if (cell.col === "type") writeClipboard(host, typeClipboardText(row.type));
  else if (cell.col === "content") writeClipboard(host, row.data);
  else writeClipboard(host, rowBraille(row.type, row.data));
}

/**
 * Cuts a content cell's text: only once the clipboard holds it, as one step
 * that undo takes back (on the trailing row, which makes no steps, directly).
 * When the clipboard cannot be written the text stays and the user is told.
 */
async function cutCellText(host: HostAdapter, id: string, data: string): Promise<void> {
  try {
    await host.clipboard.writeText(data);
  } catch (error) {
    await host.dialogs
      .alert(
        formatMessage("editor.cutFailed", "Nothing was cut: the clipboard could not be written ({error}).", {
          error: error instanceof Error ? error.message : String(error),
        }),
        formatMessage("common.error", "Error"),
      )
      .catch((failure: unknown) => console.error("the failure could not be shown", failure));
    return;
  }
  // The text put on the clipboard is the text taken away: typed over meanwhile, it stays.
  const row = rowOfCell(id);
  if (!row || row.data !== data || data === "") return;
  if (isTrailing(id)) bookStore.setTrailingRowData("");
  else bookStore.execute(new CutTextCommand(items(), id, data, ""));
}

export async function cutSelection(host: HostAdapter, announce: Announce): Promise<void> {
  if (rowSelection.selectedIds.peek().size > 0) {
    const rows = selectedRows();
    writeClipboard(host, rowsToClipboardText(rows));
    uiState.exitEdit("none");
    const all = items();
    const indices = rows.map((r) => all.indexOf(r)).sort((a, b) => b - a);
    for (const i of indices) bookStore.execute(new DeleteRowCommand(all, i));
    rowSelection.clear();
    announce(formatMessage("announce.cut", "Cut {count, plural, one {# row} other {# rows}}", { count: rows.length }));
    return;
  }
  const cell = focusedCell();
  const row = cell && rowOfCell(cell.id);
  if (!cell || !row) return;
  if (cell.col === "type") {
    writeClipboard(host, typeClipboardText(row.type));
    setCellType(cell.id, "text");
  } else if (cell.col === "content") {
    await cutCellText(host, cell.id, row.data);
  }
}

export async function pasteAtSelection(host: HostAdapter, announce: Announce): Promise<void> {
  const selected = rowSelection.selectedIds.peek();
  const cell = selected.size > 0 ? null : focusedCell();
  if (selected.size === 0 && (!cell || cell.col === "braille" || !rowOfCell(cell.id))) return;
  let text: string;
  try {
    text = await host.clipboard.readText();
  } catch {
    return;
  }
  if (cell) {
    if (cell.col === "type") {
      const type = typeFromClipboardText(text);
      if (type !== null) setCellType(cell.id, type);
    } else {
      setCellData(cell.id, text);
    }
    return;
  }
  const rows = parseRowClipboard(text);
  if (rows.length === 0) return;
  uiState.exitEdit("none");
  const all = items();
  let at = 0;
  all.forEach((r, i) => {
    if (selected.has(r.id)) at = i + 1;
  });
  bookStore.execute(new PasteRowsCommand(all, at, rows));
  rowSelection.clear();
  announce(formatMessage("announce.pasted", "Pasted {count, plural, one {# row} other {# rows}}", { count: rows.length }));
}
