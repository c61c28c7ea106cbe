// One row of the grid in full: its handle, comment button, type, content and
// braille cells, after the mark of a page that starts with it.
import { useComputed } from "@preact/signals";
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import { bookStore, rowSelection } from "../book";
import { formatMessage } from "../i18n";
import { BrailleCell } from "./brailleCell";
import { CommentButton } from "./commentCell";
import { TypeCell } from "./typeCell";
import { cellElement, focusCell } from "./cellFocus";
import { ContentCell } from "./contentCell";
import { endRowDrag, startRowDrag, useRowDrop } from "./rowDrag";
import { editorStats } from "./stats";
import { uiState } from "./uiState";

export function PageStartMarker({ page }: { page: number }) {
  return (
    <tr class="page-break" role="row" aria-label={formatMessage("editor.pageStarts", "Page {page} starts here", { page })}>
      <td class="page-break__cell page-break__cell--line" role="cell" colSpan={6} data-label={formatMessage("editor.pageLabel", "Page {page}", { page })} />
    </tr>
  );
}

interface EditorRowProps {
  /** Page number of the page-start mark shown before this line, if any. */
  mark?: number;
  rowId: string;
  type: string;
  data: string;
  comment: string | undefined;
  index: number;
  trailing: boolean;
  showBraille: boolean;
}

/** A click on a row's handle selects it: alone, as the end of a range (Shift) or toggled (Ctrl). */
export function clickHandle(rowId: string, e: MouseEvent): void {
  // Commit a text edit elsewhere before the active cell goes.
  uiState.exitEdit("none");
  uiState.setActiveCell(null);
  if (e.shiftKey) rowSelection.selectRange(bookStore.activeNode.items.map((r) => r.id), rowId);
  else if (e.ctrlKey || e.metaKey) rowSelection.toggle(rowId);
  else rowSelection.selectOne(rowId);
}

export const EditorRow = memo(function EditorRow({ mark, rowId, type, data, comment, index, trailing, showBraille }: EditorRowProps) {
  editorStats.rowRenders++;
  const selected = useComputed(() => rowSelection.selectedIds.value.has(rowId)).value;
  const line = useRef<HTMLTableRowElement>(null);
  // The row holding the active cell came up in full (its light cell had the focus,
  // or it was sent to from elsewhere, or it moved to another block): focus its cell.
  useLayoutEffect(() => {
    const active = uiState.activeCell.peek();
    if (active?.id === rowId && !line.current?.contains(document.activeElement)) {
      focusCell(rowId, active.col);
      cellElement(rowId, active.col)?.scrollIntoView?.({ block: "nearest" });
    }
  }, []);
  const drop = useRowDrop(rowId, line);
  let cls = "editor-row";
  if (trailing) cls += " editor-row--trailing";
  if (selected) cls += " editor-row--selected";

  const onHandleClick = (e: MouseEvent) => clickHandle(rowId, e);

  // The mark travels with its row, so the list of rows never mixes two kinds of children.
  return (
    <>
      {mark !== undefined && <PageStartMarker page={mark} />}
      <tr ref={line} class={cls} role="row" aria-selected={selected} {...(trailing ? {} : drop)}>
        <td
          class="editor-row__cell editor-row__cell--handle"
          role="gridcell"
          aria-label={trailing ? undefined : formatMessage("editor.handleLabel", "Click to select row, drag to reorder")}
          onClick={trailing ? undefined : onHandleClick}
        >
          {!trailing && (
            <span class="editor-row__drag" draggable onDragStart={(e) => startRowDrag(rowId, line.current, e)} onDragEnd={endRowDrag}>
              {"\u283F"}
            </span>
          )}
        </td>
        <td class="editor-row__cell editor-row__cell--comment" role="gridcell">
          {!trailing && <CommentButton rowId={rowId} comment={comment} />}
        </td>
        <td class="editor-row__cell editor-row__cell--type" role="gridcell">
          <TypeCell rowId={rowId} type={type} trailing={trailing} />
        </td>
        <td class="editor-row__cell editor-row__cell--content" role="gridcell">
          <ContentCell rowId={rowId} type={type} data={data} index={index} trailing={trailing} />
        </td>
        {showBraille && (
          <td class="editor-row__cell editor-row__cell--braille" role="gridcell">
            {!trailing && <BrailleCell rowId={rowId} type={type} data={data} />}
          </td>
        )}
      </tr>
    </>
  );
});
