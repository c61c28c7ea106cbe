// The editor grid: one line per row of the active document, then the trailing row.
import { computed, useComputed } from "@preact/signals";
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { bookStore, dataToTokens, MoveRowCommand, rowSelection, type Row } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { escapeHtml } from "../output";
import { BrailleCell, brailleHtml, commentButtonLook, CommentButton, shownTypeName, TypeCell } from "./cells";
import { ContentCell } from "./contentCell";
import { importOpeners, openImport } from "./importEntry";
import { pageStartMarks, previewService } from "./previewService";
import {
  FAR_ROW_HEIGHT,
  fullRowIds,
  heldRowsChanged,
  isHeldRow,
  keepAnchor,
  measureNearRows,
  nearRowIds,
  noteScroll,
  pointedRowId,
  printingRows,
  ROWS_PER_BLOCK,
  stopNearRows,
  afterFrame,
} from "./nearRows";
import { cellElement, focusCell } from "./cellFocus";
import { editorStats } from "./stats";
import { controlChipHtml } from "./TokenTextEditor";
import { uiState } from "./uiState";

export { ROWS_PER_BLOCK } from "./nearRows";

// The row being dragged by its handle; drops of anything else are ignored.
let draggedRowId: string | null = null;

/** The index a drop carries, when it is this grid's own drag of a row still at that index. */
export function acceptedDropIndex(text: string, rows: readonly Row[], draggedId: string | null): number | null {
  if (draggedId === null || !/^\d+$/.test(text)) return null;
  const index = Number(text);
  if (index >= rows.length || rows[index]!.id !== draggedId) return null;
  return index;
}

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
function clickHandle(rowId: string, e: MouseEvent): void {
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
  const dragOver = useRef(false);
  let cls = "editor-row";
  if (trailing) cls += " editor-row--trailing";
  if (selected) cls += " editor-row--selected";

  const onHandleClick = (e: MouseEvent) => clickHandle(rowId, e);

  const dropProps = trailing
    ? {}
    : {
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

  // The mark travels with its row, so the list of rows never mixes two kinds of children.
  return (
    <>
      {mark !== undefined && <PageStartMarker page={mark} />}
    <tr ref={line} class={cls} role="row" aria-selected={selected} {...dropProps}>
      <td
        class="editor-row__cell editor-row__cell--handle"
        role="gridcell"
        aria-label={trailing ? undefined : formatMessage("editor.handleLabel", "Click to select row, drag to reorder")}
        onClick={trailing ? undefined : onHandleClick}
      >
        {!trailing && (
          <span
            class="editor-row__drag"
            draggable
            onDragStart={(e) => {
              draggedRowId = rowId;
              const dt = e.dataTransfer;
              if (!dt) return;
              dt.setData("text/plain", String(bookStore.activeNode.items.findIndex((r) => r.id === rowId)));
              dt.effectAllowed = "move";
              if (line.current) dt.setDragImage(line.current, 10, 10);
            }}
            onDragEnd={() => (draggedRowId = null)}
          >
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

/** What one row of a block shows. */
interface Line {
  id: string;
  type: string;
  data: string;
  comment: string | undefined;
  mark: number | undefined;
}

interface RowBlockProps {
  start: number;
  lines: Line[];
  showBraille: boolean;
}

function sameLines(a: readonly Line[], b: readonly Line[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i]!;
    const y = b[i]!;
    if (x.id !== y.id || x.type !== y.type || x.data !== y.data || x.comment !== y.comment || x.mark !== y.mark) return false;
  }
  return true;
}

/**
 * The narrowest the editor pane gets while the docks beside it can give way:
 * the fixed columns (200 px), the pane's padding (32 px) and 448 px for the
 * content and braille columns, which the stylesheet shares as 256 and 192.
 * The default docks leave it just this much in the default window (1280 px).
 */
export const EDITOR_MIN_WIDTH = 680;

/** The row's text as the token editor shows it, as markup: characters, controls as chips. */
function tokensHtml(data: string): string {
  let html = "";
  let run = "";
  dataToTokens(data).forEach((t, i) => {
    if (t.type !== "control") {
      run += t.character;
      return;
    }
    html += escapeHtml(run) + controlChipHtml(t.control, i);
    run = "";
  });
  return html + escapeHtml(run);
}

/**
 * A light row's cells as markup: the page parses a row of them much faster
 * than it builds one element at a time. The handle's glyph comes from the
 * stylesheet, the cells' frames from the cells' own padding.
 */
function lightCellsHtml(l: Line, showBraille: boolean, preview: boolean): string {
  const id = escapeHtml(l.id);
  const type = escapeHtml(l.type);
  const comment = commentButtonLook(l.comment);
  const typeName = shownTypeName(l.type);
  let html =
    `<td class="editor-row__cell editor-row__cell--handle" role="gridcell" aria-label="${escapeHtml(formatMessage("editor.handleLabel", "Click to select row, drag to reorder"))}"></td>` +
    `<td class="editor-row__cell editor-row__cell--comment" role="gridcell"><button type="button" tabindex="-1" class="${comment.class}" aria-label="${escapeHtml(comment["aria-label"])}" title="${escapeHtml(comment.title)}"></button></td>` +
    `<td class="editor-row__cell editor-row__cell--type light-cell" role="gridcell" data-type-cell="${id}" data-item-type="${type}" tabindex="-1" aria-label="${escapeHtml(rowTypeDisplayName(l.type))}">` +
    (typeName ? `<div class="type-cell__text">${escapeHtml(typeName)}</div>` : "") +
    `</td><td class="editor-row__cell editor-row__cell--content light-cell" role="gridcell" data-content-cell="${id}" data-item-type="${type}" tabindex="-1">` +
    `<div class="te te--readonly te__view">${tokensHtml(l.data)}</div>` +
    (preview ? `<div class="preview-cell" aria-label="${escapeHtml(formatMessage("editor.preview", "Preview"))}"></div>` : "") +
    "</td>";
  if (showBraille) {
    const braille = brailleHtml(l.type, l.data);
    html +=
      `<td class="editor-row__cell editor-row__cell--braille light-cell braille-text" role="gridcell" data-braille-cell="${id}" lang="und-Brai" tabindex="-1" aria-label="${escapeHtml(braille.label)}">` +
      `${braille.html}</td>`;
  }
  return html;
}

interface LightRowProps {
  line: Line;
  selected: boolean;
  showBraille: boolean;
  /** Kept, hidden, in a near block until the view rests: it was near since. */
  held: boolean;
}

/** The place of rows of a near block not yet brought near, at the height a far block gives them. */
function RowGap({ rows }: { rows: number }) {
  return <tr class="row-list__gap" aria-hidden="true" style={`height:${rows * FAR_ROW_HEIGHT}px`} />;
}

/**
 * A row nobody works in: the cells of a full row as plain markup, as few
 * elements as give the same look. A block of them is built as the view
 * scrolls, so each element saved is time saved in those frames.
 * It becomes a full row when the focus, an edit or the pointer comes to it.
 */
const LightRow = memo(
  function LightRow({ line: l, selected, showBraille, held }: LightRowProps) {
    const row = useRef<HTMLTableRowElement>(null);
    const preview = ModuleRegistry.has(l.type) && !!ModuleRegistry.get(l.type).hasCustomPreview;
    const html = lightCellsHtml(l, showBraille, preview);
    // A custom preview is drawn by its module into the cell's preview box, each time the cells are made anew.
    useLayoutEffect(() => {
      const target = preview ? row.current?.querySelector<HTMLElement>(".preview-cell") : null;
      if (target) ModuleRegistry.get(l.type).drawPreview(l.data, target);
    }, [html]);
    return (
      <>
        {l.mark !== undefined && !held && <PageStartMarker page={l.mark} />}
        <tr
          ref={row}
          class={`editor-row${selected ? " editor-row--selected" : ""}${held ? " editor-row--held" : ""}`}
          role="row"
          aria-selected={selected}
          data-light-row={l.id}
          dangerouslySetInnerHTML={{ __html: html }}
        />
      </>
    );
  },
  (a: LightRowProps, b: LightRowProps) =>
    a.selected === b.selected && a.showBraille === b.showBraille && a.held === b.held && sameLines([a.line], [b.line]),
);

/**
 * What the block shows of each row: "f" in full, "l" light, "h" held hidden
 * (it was near since the view last rested), "-" nothing (its place kept by a
 * gap); and its selected rows. A new one follows the block's rows.
 */
function blockState(lines: readonly Line[]) {
  const ids = new Set(lines.map((l) => l.id));
  return computed(() => {
    const wanted = new Set<string>();
    for (const id of [uiState.activeCell.value?.id, uiState.pendingEditId.value, uiState.editingCellRef.value?.id]) {
      if (id != null && ids.has(id)) wanted.add(id);
    }
    const near = nearRowIds.value;
    const full = fullRowIds.value;
    // A block is far while no row of it is near the view, active, to be edited or
    // shown in full: rows in full are let go at rest, as hiding them costs a frame much.
    const far = wanted.size === 0 && !lines.some((l) => near.has(l.id) || full.has(l.id));
    const pointed = pointedRowId.value;
    if (pointed !== null && ids.has(pointed)) wanted.add(pointed);
    void heldRowsChanged.value;
    const printing = printingRows.value;
    const nearness = !far ? "near" : printing || isHeldRow(lines[0]!.id) ? "far-held" : "far";
    // A far block's rows, if it holds them, are all hidden by the block: only a near one tells them apart.
    let shown = "";
    if (nearness === "near") {
      for (const { id } of lines) {
        shown += wanted.has(id) || full.has(id) ? "f" : near.has(id) || printing ? "l" : isHeldRow(id) ? "h" : "-";
      }
    }
    const selection = rowSelection.selectedIds.value;
    const selected = selection.size === 0 ? "" : lines.filter((l) => selection.has(l.id)).map((l) => l.id).join("\n");
    // One text, so that the block hears of a change only when what it shows changes.
    return `${nearness}\t${shown}\t${selected}`;
  });
}

/** Lets the pointer, or a row dragged over the grid, bring up the light row under it. */
function pointAt(e: Event) {
  const line = (e.target as Element | null)?.closest?.("tr[data-light-row]");
  if (line) pointedRowId.value = line.getAttribute("data-light-row");
}

/** A click that reaches a light row's handle before the row came up (a click without a pointer move) still selects it. */
function clickLightHandle(e: MouseEvent) {
  const target = e.target as Element | null;
  const line = target?.closest?.("tr[data-light-row]");
  if (line && target?.closest(".editor-row__cell--handle")) clickHandle(line.getAttribute("data-light-row")!, e);
}

const RowBlock = memo(
  function RowBlock({ start, lines, showBraille }: RowBlockProps) {
    const stateOfBlock = useMemo(() => blockState(lines), [lines]);
    const [nearness, shown, selectedIds] = stateOfBlock.value.split("\t") as [string, string, string];
    const far = nearness !== "near";
    const selected = new Set(selectedIds.split("\n"));
    // Blocks that change between far and near, or bring rows near, change height: keep the view where it was.
    useLayoutEffect(keepAnchor, [far, shown]);
    const children = [];
    if (nearness !== "far") {
      // A far block that holds its rows keeps them all, hidden; a near one keeps the places of rows not yet near with gaps.
      let gap = 0;
      lines.forEach((l, j) => {
        // A far block's rows are hidden by the block itself.
        const show = far ? "l" : shown[j];
        if (show === "-") {
          gap++;
          return;
        }
        if (gap) children.push(<RowGap key={`gap-${j}`} rows={gap} />);
        gap = 0;
        children.push(
          show === "f" ? (
            <EditorRow
              key={l.id}
              mark={l.mark}
              rowId={l.id}
              type={l.type}
              data={l.data}
              comment={l.comment}
              index={start + j}
              trailing={false}
              showBraille={showBraille}
            />
          ) : (
            <LightRow key={l.id} line={l} selected={selected.has(l.id)} showBraille={showBraille} held={show === "h"} />
          ),
        );
      });
      if (gap) children.push(<RowGap key="gap-end" rows={gap} />);
    }
    return (
      <tbody
        class={far ? "row-list__block row-list__block--far" : "row-list__block"}
        style={far ? `--block-height:${lines.length * FAR_ROW_HEIGHT}px` : undefined}
        onPointerOver={pointAt}
        onDragEnter={pointAt}
        onClick={clickLightHandle}
      >
        {/* A far block keeps only its height: the page holds no rows of it (but for a print, or until the view rests). */}
        {children}
      </tbody>
    );
  },
  (a: RowBlockProps, b: RowBlockProps) => a.start === b.start && a.showBraille === b.showBraille && sameLines(a.lines, b.lines),
);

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

  useEffect(() => previewService.activate(), []);

  const table = useRef<HTMLTableElement>(null);
  // Measured at once when the rows change, so the first frame already shows the rows in view in full.
  useLayoutEffect(() => {
    if (table.current) measureNearRows(table.current, rows);
  }, [rows.length, rows[0]?.id, showBraille, pageMap]);
  useEffect(() => {
    let frame = 0;
    const onMove = (e: Event) => {
      // A scroller beside the grid (a panel's list) moves no row.
      if (e.target instanceof Node && table.current && !e.target.contains(table.current)) return;
      noteScroll();
      if (frame) return;
      // Measured once the frame is drawn, and rows brought near a few a frame: the scroll's frames stay short.
      frame = requestAnimationFrame(() =>
        afterFrame(() => {
          frame = 0;
          if (table.current) measureNearRows(table.current, bookStore.document.peek().items, true);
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
      stopNearRows();
    };
  }, []);

  // Rows are changed in place, so each block gets a copy of what its rows show:
  // a block whose rows show the same is not rendered again.
  const blocks = [];
  for (let start = 0; start < rows.length; start += ROWS_PER_BLOCK) {
    const lines: Line[] = [];
    for (let i = start; i < Math.min(start + ROWS_PER_BLOCK, rows.length); i++) {
      const r = rows[i]!;
      lines.push({ id: r.id, type: r.type, data: r.data, comment: r.comment, mark: marks.get(r.id) });
    }
    blocks.push(<RowBlock key={start} start={start} lines={lines} showBraille={showBraille} />);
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

export interface EditorHintsProps {
  announce: Announce;
  /** Opens a panel of the dock by its id; the editor knows no panels itself. */
  showPanel?: (id: string) => void;
  /** Whether this build has the panel; a link to a panel it lacks is disabled. */
  hasPanel?: (id: string) => boolean;
}

export function EditorHints({ announce, showPanel, hasPanel }: EditorHintsProps) {
  const view = bookStore.document.value;
  void bookStore.book.value;
  const canImport = importOpeners.list().length > 0;
  const node = bookStore.activeNode;
  if (view.items.length > 0 || node.source) return null;
  const panelLink = (id: string, title: string, text: string) => {
    const available = !!showPanel && !!hasPanel?.(id);
    return (
      <button
        type="button"
        class="ribbon-link"
        disabled={!available}
        onClick={() => {
          if (!available) return;
          showPanel(id);
          announce(formatMessage("panel.announce.shown", "{title} panel shown", { title }));
        }}
      >
        {text}
      </button>
    );
  };
  return (
    <div class="editor-hints" role="note">
      {formatMessage("editor.hints.lead", "Start typing above, or")}{" "}
      <button type="button" class="ribbon-link" disabled={!canImport} onClick={openImport}>
        {formatMessage("editor.hints.import", "import scanned pages…")}
      </button>{" "}
      {panelLink("source", formatMessage("panel.source", "Source"), formatMessage("editor.hints.source", "add a source image…"))}{" "}
      {panelLink("assistant", formatMessage("panel.assistant", "Assistant"), formatMessage("editor.hints.assistant", "ask the assistant…"))}{" "}
      <button type="button" class="ribbon-link" onClick={() => (uiState.helpOpen.value = true)}>
        {formatMessage("editor.hints.shortcuts", "keyboard shortcuts (F1)")}
      </button>
    </div>
  );
}
