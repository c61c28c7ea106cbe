// The editor grid: one line per row of the active document, in blocks of rows,
// then the trailing row. It measures which blocks are near the view as the
// view scrolls or the rows change.
import { computed } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { bookStore } from "../book";
import { formatMessage } from "../i18n";
import { EditorRow } from "./editorRow";
import type { Line } from "./gridLines";
import { NearRows, ROWS_PER_BLOCK } from "./nearRows";
import { pageStartMarks, previewService } from "./previewService";
import { RowBlock } from "./rowBlock";
import { uiState } from "./uiState";

/**
 * The narrowest the editor pane gets while the docks beside it can give way:
 * the fixed columns (200 px), the pane's padding (32 px) and 448 px for the
 * content and braille columns, which the stylesheet shares as 256 and 192.
 * The default docks leave it just this much in the default window (1280 px).
 */
export const EDITOR_MIN_WIDTH = 680;

// The preview keeps its page-of-row map while no row changes page: a build
// after an edit then costs the grid nothing.
const pageOfRow = computed(() => previewService.result.value?.pageOfRow ?? null);

export function RowGrid() {
  const view = bookStore.document.value;
  const rows = view.items;
  const trailing = bookStore.trailingRow.value;
  const showBraille = uiState.showBraille.value;
  const pageMap = pageOfRow.value;
  const marks = pageStartMarks(rows, pageMap);
  const [near] = useState(() => new NearRows());

  useEffect(() => previewService.activate(), []);

  const table = useRef<HTMLTableElement>(null);
  // Measured at once when the rows change, so the first frame already shows the rows in view in full.
  useLayoutEffect(() => {
    if (table.current) near.measure(table.current, rows);
  }, [rows.length, rows[0]?.id, showBraille, pageMap]);
  useEffect(() => {
    near.start();
    let frame = 0;
    const onMove = (e: Event) => {
      // A scroller beside the grid (a panel's list) moves no row.
      if (e.target instanceof Node && table.current && !e.target.contains(table.current)) return;
      near.noteScroll();
      if (frame) return;
      // Measured once the frame is drawn, and rows brought near a few a frame: the scroll's frames stay short.
      frame = requestAnimationFrame(() =>
        near.afterFrame(() => {
          frame = 0;
          if (table.current) near.measure(table.current, bookStore.document.peek().items, true);
        }),
      );
    };
    // Whatever scrolls (the editor area, the page), the rows near the view may change.
    document.addEventListener("scroll", onMove, { capture: true, passive: true });
    window.addEventListener("resize", onMove);
    return () => {
      document.removeEventListener("scroll", onMove, { capture: true });
      window.removeEventListener("resize", onMove);
      if (frame) cancelAnimationFrame(frame);
      near.stop();
    };
  }, []);

  // Rows are changed in place, so each block gets a copy of what its rows show.
  const blocks = [];
  for (let start = 0; start < rows.length; start += ROWS_PER_BLOCK) {
    const lines: Line[] = [];
    for (let i = start; i < Math.min(start + ROWS_PER_BLOCK, rows.length); i++) {
      const r = rows[i]!;
      lines.push({ id: r.id, type: r.type, data: r.data, comment: r.comment, mark: marks.get(r.id) });
    }
    blocks.push(<RowBlock key={start} start={start} lines={lines} showBraille={showBraille} near={near} />);
  }
  return (
    // Fixed layout: an edit in one row must not make the browser measure every row again.
    <table
      ref={table}
      class="row-list"
      role="grid"
      style="table-layout:fixed"
      aria-label={formatMessage("editor.rows", "Document rows")}
      aria-rowcount={rows.length}
    >
      <colgroup>
        <col class="row-list__col--drag" style="width:28px" />
        <col class="row-list__col--comment" style="width:32px" />
        <col class="row-list__col--type" style="width:140px" />
        <col class="row-list__col--content" />
        {showBraille && <col class="row-list__col--braille" />}
      </colgroup>
      <thead>
        <tr class="editor-header" role="row">
          <th class="row-list__col--drag" aria-label={formatMessage("editor.header.drag", "Drag")} />
          <th class="row-list__col--comment" aria-label={formatMessage("editor.comment", "Comment")} />
          <th class="row-list__col--type">{formatMessage("editor.header.type", "Type")}</th>
          <th class="row-list__col--content">{formatMessage("editor.header.content", "Content")}</th>
          {showBraille && <th class="row-list__col--braille">{formatMessage("editor.header.braille", "Braille")}</th>}
        </tr>
      </thead>
      {blocks}
      <tbody class="row-list__end">
        <EditorRow
          key={trailing.id}
          rowId={trailing.id}
          type={trailing.type}
          data={trailing.data}
          comment={undefined}
          index={rows.length}
          trailing={true}
          showBraille={showBraille}
        />
      </tbody>
    </table>
  );
}
