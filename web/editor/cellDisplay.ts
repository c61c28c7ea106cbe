// The display state of a grid cell: being edited, the active cell, in a
// selected row, or none of these.
import { useComputed } from "@preact/signals";
import { rowSelection } from "../book";
import { uiState, type CellColumn } from "./uiState";

export type CellDisplay = "editing" | "selected" | "row-selected" | "idle";

/** The display state of one cell, recomputed only when it changes for this cell. */
export function useCellDisplay(rowId: string, col: CellColumn): CellDisplay {
  return useComputed<CellDisplay>(() => {
    const editing = uiState.editingCellRef.value;
    if (col !== "braille" && editing && editing.id === rowId && editing.col === col) return "editing";
    const active = uiState.activeCell.value;
    if (active && active.id === rowId && active.col === col) return "selected";
    if (rowSelection.selectedIds.value.has(rowId)) return "row-selected";
    return "idle";
  }).value;
}

export function displayClass(base: string, state: CellDisplay): string {
  return state === "idle" ? base : `${base} ${base}--${state}`;
}
