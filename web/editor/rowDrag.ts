// Rows dragged by their handle and dropped onto another row move there, as one step.
import type { RefObject } from "preact";
import { useRef } from "preact/hooks";
import { bookStore, MoveRowCommand, type Row } from "../book";

// The row being dragged by its handle; drops of anything else are ignored.
let draggedRowId: string | null = null;

/** The index a drop carries, when it is this grid's own drag of a row still at that index. */
export function acceptedDropIndex(text: string, rows: readonly Row[], draggedId: string | null): number | null {
  if (draggedId === null || !/^\d+$/.test(text)) return null;
  const index = Number(text);
  if (index >= rows.length || rows[index]!.id !== draggedId) return null;
  return index;
}

/** A drag of the row's handle carries the row's index and shows the whole line. */
export function startRowDrag(rowId: string, line: HTMLElement | null, e: DragEvent): void {
  draggedRowId = rowId;
  const dt = e.dataTransfer;
  if (!dt) return;
  dt.setData("text/plain", String(bookStore.activeNode.items.findIndex((r) => r.id === rowId)));
  dt.effectAllowed = "move";
  if (line) dt.setDragImage(line, 10, 10);
}

export function endRowDrag(): void {
  draggedRowId = null;
}

/** The handlers that make a document row a drop target for the grid's rows. */
export function useRowDrop(rowId: string, line: RefObject<HTMLTableRowElement | null>) {
  const dragOver = useRef(false);
  return {
    onDragOver: (e: DragEvent) => {
      if (draggedRowId === null) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = "move";
      if (!dragOver.current) {
        dragOver.current = true;
        line.current?.classList.add("editor-row--drag-over");
      }
    },
    onDragLeave: () => {
      dragOver.current = false;
      line.current?.classList.remove("editor-row--drag-over");
    },
    onDrop: (e: DragEvent) => {
      dragOver.current = false;
      line.current?.classList.remove("editor-row--drag-over");
      if (draggedRowId === null) return;
      e.preventDefault();
      const items = bookStore.activeNode.items;
      const from = acceptedDropIndex(e.dataTransfer?.getData("text/plain") ?? "", items, draggedRowId);
      draggedRowId = null;
      const to = items.findIndex((r) => r.id === rowId);
      if (from === null || to < 0 || from === to) return;
      bookStore.execute(new MoveRowCommand(items, from, to));
    },
  };
}
