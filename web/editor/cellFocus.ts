// The focus moves between the grid's cells: to a cell, to the next or previous
// cell, column or row, out of the grid past its ends, and back to the active cell.
import { bookStore, type StepRows } from "../book";
import { focusPastGrid } from "./leaveGrid";
import { uiState, type CellColumn } from "./uiState";

const COLUMNS: readonly CellColumn[] = ["comment", "type", "content", "braille"];
const ATTR: Record<CellColumn, string> = {
  comment: "data-comment-cell",
  type: "data-type-cell",
  content: "data-content-cell",
  braille: "data-braille-cell",
};

function rowIds(): string[] {
  return bookStore.activeNode.items.map((r) => r.id);
}

function nextFrame(fn: () => void): void {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(fn);
  else setTimeout(fn, 0);
}

function quoted(id: string): string {
  return `"${id.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"`;
}

export function cellElement(id: string, col: CellColumn): HTMLElement | null {
  if (typeof document === "undefined") return null;
  return document.querySelector<HTMLElement>(`[${ATTR[col]}=${quoted(id)}]`);
}

/** The grid cell with a text to copy or paste into that holds the focus, if any (the comment button has none). */
export function focusedCell(): { id: string; col: CellColumn } | null {
  if (typeof document === "undefined") return null;
  const el = document.activeElement;
  if (!el) return null;
  for (const col of COLUMNS) {
    if (col === "comment") continue;
    const cell = el.closest(`[${ATTR[col]}]`);
    if (cell) return { id: cell.getAttribute(ATTR[col])!, col };
  }
  return null;
}

export function focusCell(id: string, col: CellColumn): boolean {
  const el = cellElement(id, col);
  if (!el) return bringUp(id, col);
  const target = col === "content" ? (el.querySelector<HTMLElement>("textarea") ?? el) : el;
  target.focus();
  return true;
}

/**
 * A row of a block away from the view is not in the page: made the active
 * cell, its block comes near and the row, drawn in full, takes the focus.
 */
function bringUp(id: string, col: CellColumn): boolean {
  if (typeof document === "undefined" || (col === "braille" && !uiState.showBraille.peek())) return false;
  if (!bookStore.activeNode.items.some((r) => r.id === id)) return false;
  uiState.setActiveCell({ id, col });
  return true;
}

/** Focuses a row's cell and scrolls it into the middle of the view (once drawn, for a row away from it). */
export function revealCell(id: string, col: CellColumn): boolean {
  const el = cellElement(id, col);
  if (!focusCell(id, col)) return false;
  if (el) el.scrollIntoView?.({ block: "center" });
  else requestAnimationFrame(() => cellElement(id, col)?.scrollIntoView?.({ block: "center" }));
  return true;
}

/** Where the focus goes when it moves to the editor: the active document's first row, or its trailing row when it has none. */
export function focusEditor(): boolean {
  return focusCell(bookStore.activeNode.items[0]?.id ?? bookStore.trailingRow.peek().id, "content");
}

export function startEditingRow(id: string): void {
  uiState.requestEdit(id);
}

/** The grid's rows in order, the trailing row last; rows of far blocks too, which the page does not hold. */
export function visibleRowIds(): string[] {
  return [...rowIds(), bookStore.trailingRow.peek().id];
}

function neighbourRow(id: string, step: 1 | -1): string | null {
  const ids = visibleRowIds();
  const i = ids.indexOf(id);
  if (i < 0) return null;
  return ids[i + step] ?? null;
}

/** The row's cell in the column; from the comment column, the trailing row's type cell, as it has no comment. */
function focusInRow(id: string, col: CellColumn): void {
  if (!focusCell(id, col) && col === "comment") focusCell(id, "type");
}

export function focusNextRow(id: string, col: CellColumn): void {
  const next = neighbourRow(id, 1);
  if (next) focusInRow(next, col);
}

export function focusPreviousRow(id: string, col: CellColumn): void {
  const prev = neighbourRow(id, -1);
  if (prev) focusInRow(prev, col);
}

function columnAfter(id: string, col: CellColumn, step: 1 | -1): CellColumn | null {
  for (let i = COLUMNS.indexOf(col) + step; i >= 0 && i < COLUMNS.length; i += step) {
    if (cellElement(id, COLUMNS[i]!)) return COLUMNS[i]!;
  }
  return null;
}

export function focusNextColumn(id: string, col: CellColumn): void {
  const next = columnAfter(id, col, 1);
  if (next) focusCell(id, next);
}

export function focusPreviousColumn(id: string, col: CellColumn): void {
  const prev = columnAfter(id, col, -1);
  if (prev) focusCell(id, prev);
}

/** From the grid's last cell (first, backwards) the focus leaves the grid. */
function leaveGrid(id: string, col: CellColumn, forward: boolean): void {
  const grid = cellElement(id, col)?.closest('[role="grid"]');
  if (grid) focusPastGrid(grid, forward);
}

export function focusNextCell(id: string, col: CellColumn): void {
  const next = columnAfter(id, col, 1);
  if (next) {
    focusCell(id, next);
    return;
  }
  const row = neighbourRow(id, 1);
  // The next row's first cell.
  if (row) focusInRow(row, "comment");
  else leaveGrid(id, col, true);
}

export function focusPreviousCell(id: string, col: CellColumn): void {
  const prev = columnAfter(id, col, -1);
  if (prev) {
    focusCell(id, prev);
    return;
  }
  const row = neighbourRow(id, -1);
  if (!row) return leaveGrid(id, col, false);
  for (const c of ["braille", "content", "type"] as const) if (focusCell(row, c)) return;
}

/** Focuses a cell once the grid has drawn the rows a command changed. */
export function focusCellAfterFrame(id: string, col: CellColumn): void {
  nextFrame(() => focusCell(id, col));
}

/** Nothing on the page has the focus, or what had it has left the page. */
export function focusIsLost(): boolean {
  const el = document.activeElement;
  return !el || el === document.body || el === document.documentElement || !el.isConnected;
}

/**
 * The row to show after an undo or a redo: the first of the step's rows that
 * the document holds, else the row now where the step took rows away (the last
 * row past the end, the trailing row when none is left); null when the step
 * names no row.
 */
function rowOfStep(rows: StepRows): string | null {
  const items = bookStore.activeNode.items;
  const ids = new Set(rows.ids);
  const kept = ids.size > 0 ? items.find((r) => ids.has(r.id)) : undefined;
  if (kept) return kept.id;
  if (rows.index < 0) return null;
  return items.length === 0 ? bookStore.trailingRow.peek().id : items[Math.min(rows.index, items.length - 1)]!.id;
}

/**
 * After an undo or a redo the focus goes to the row the step changed, or the
 * nearest row left, as the row commands themselves leave it: the rows drawn
 * anew or moved take the focus they held with them. The active cell keeps its
 * column when it is on that row; another row gets its content cell. A step
 * that names no row gives the focus back to the active cell, or to the editor
 * when it was lost.
 */
export function focusAfterStep(rows: StepRows | null): void {
  const active = uiState.activeCell.peek();
  const id = rows ? rowOfStep(rows) : null;
  nextFrame(() => {
    if (id !== null) {
      if (!(active?.id === id && focusCell(id, active.col))) focusCell(id, "content");
      return;
    }
    if (!focusIsLost()) return;
    if (!(active && focusCell(active.id, active.col))) focusEditor();
  });
}

export function refocusActiveCell(): void {
  nextFrame(() => {
    const cell = uiState.activeCell.peek();
    if (cell) focusCell(cell.id, cell.col);
  });
}
