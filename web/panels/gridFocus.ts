// The editor grid as the panels see it: which row last had the focus, and
// moving the focus to a row.
import { useEffect, useState } from "preact/hooks";
import { rowSelection } from "../book";
import { revealCell, uiState } from "../editor";

const GRID_CELL_ATTRIBUTES = ["data-type-cell", "data-content-cell", "data-braille-cell"] as const;

/** The id of the grid row that last received the focus anywhere in the page, or null. */
function useFocusedGridRow(): string | null {
  const [rowId, setRowId] = useState<string | null>(null);
  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target;
      if (!(target instanceof Element)) return;
      for (const attribute of GRID_CELL_ATTRIBUTES) {
        const id = target.closest(`[${attribute}]`)?.getAttribute(attribute);
        if (id) {
          setRowId(id);
          return;
        }
      }
    };
    document.addEventListener("focusin", onFocusIn);
    return () => document.removeEventListener("focusin", onFocusIn);
  }, []);
  return rowId;
}

/** The row the user works on: the grid row that last had the focus, else the active cell's row. */
export function useCurrentRow(): string | null {
  return useFocusedGridRow() ?? uiState.activeCell.value?.id ?? null;
}

/** Focuses a grid row's content cell, else its type cell, scrolled into the middle, and makes it the active cell. */
export function jumpToRow(rowId: string): boolean {
  for (const col of ["content", "type"] as const) {
    if (!revealCell(rowId, col)) continue;
    rowSelection.clear();
    uiState.setActiveCell({ id: rowId, col });
    return true;
  }
  return false;
}
