// The editor grid: one line per row of the active document, then the trailing row.
import { signal, useComputed } from "@preact/signals";
import { Fragment } from "preact";
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { BookStore, bookStore, dataToText, dataToTokens, DeleteRowCommand, MoveRowCommand, rowSelection, tokensToData, type Row, type Token } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { BrailleCell, CommentButton, contentStandIn, displayClass, shownTypeName, TypeCell, typeStandIn, useCellDisplay } from "./cells";
import { EditTextCommand } from "./editText";
import { importOpeners, openImport } from "./importEntry";
import { pageStartMarks, previewService } from "./previewService";
import { shownBraille } from "./rowBraille";
import {
  cellElement,
  focusCell,
  focusNextCell,
  focusNextColumn,
  focusNextRow,
  focusPreviousCell,
  focusPreviousColumn,
  focusPreviousRow,
  startEditingRow,
} from "./rowCommands";
import { editorStats } from "./stats";
import { TokenTextEditor, type BeginHow } from "./TokenTextEditor";
import { uiState, type ExitReason } from "./uiState";

function isTrailingId(id: string): boolean {
  return bookStore.trailingRow.peek().id === id;
}

function currentRow(id: string): Row | undefined {
  return isTrailingId(id) ? bookStore.trailingRow.peek() : bookStore.activeNode.items.find((r) => r.id === id);
}

// The row being dragged by its handle; drops of anything else are ignored.
let draggedRowId: string | null = null;

/** The index a drop carries, when it is this grid's own drag of a row still at that index. */
export function acceptedDropIndex(text: string, rows: readonly Row[], draggedId: string | null): number | null {
  if (draggedId === null || !/^\d+$/.test(text)) return null;
  const index = Number(text);
  if (index >= rows.length || rows[index]!.id !== draggedId) return null;
  return index;
}

interface ContentCellProps {
  rowId: string;
  type: string;
  data: string;
  index: number;
  trailing: boolean;
}

function ContentCell({ rowId, type, data, index, trailing }: ContentCellProps) {
  const display = useCellDisplay(rowId, "content");
  const editing = display === "editing";
  const cell = useMemo(() => ({ id: rowId, col: "content" as const }), [rowId]);
  const openEdit = useRef<{ prevData: string } | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const pending = useComputed(() => uiState.pendingEditId.value === rowId).value;
  // Tokens this cell produced, reused while the row holds the data they make.
  const emitted = useRef<{ data: string; tokens: Token[] } | null>(null);
  const tokens = useMemo(() => (emitted.current?.data === data ? emitted.current.tokens : dataToTokens(data)), [data]);

  const focusArea = (toEnd: boolean) => {
    const area = root.current?.querySelector("textarea");
    if (!area) return;
    area.focus();
    if (toEnd) area.setSelectionRange(area.value.length, area.value.length);
  };

  const begin = (how: BeginHow) => {
    if (!openEdit.current) openEdit.current = { prevData: currentRow(rowId)?.data ?? "" };
    uiState.setActiveCell(cell);
    uiState.setEditing(cell);
    if (how === "key") {
      const area = root.current?.querySelector("textarea");
      if (area) area.readOnly = false;
      focusArea(true);
    }
  };

  /** Closes the open edit; the text step to record, if any. */
  const end = (revert: boolean): EditTextCommand | null => {
    const open = openEdit.current;
    openEdit.current = null;
    uiState.endEditing(cell);
    if (!open) return null;
    const row = currentRow(rowId);
    if (!row || row.data === open.prevData) return null;
    const items = bookStore.activeNode.items;
    if (revert) {
      if (isTrailingId(rowId)) bookStore.setTrailingRowData(open.prevData);
      else bookStore.execute(new EditTextCommand(items, rowId, row.data, open.prevData));
      return null;
    }
    if (isTrailingId(rowId)) {
      if (row.data !== "") bookStore.commitTrailingRow();
      return null;
    }
    return new EditTextCommand(items, rowId, open.prevData, row.data);
  };

  const exit = (reason: ExitReason) => {
    if (reason === "enter") {
      const wasTrailing = isTrailingId(rowId);
      const cmd = end(false);
      if (wasTrailing) {
        startEditingRow(bookStore.trailingRow.peek().id);
        return;
      }
      const row = currentRow(rowId);
      const next = bookStore.insertRowAfter(rowId, BookStore.continuationType(row?.type ?? "text"), cmd ? [cmd] : []);
      startEditingRow(next.id);
      return;
    }
    const cmd = end(reason === "escape");
    if (cmd) bookStore.execute(cmd);
    if (reason === "down") focusNextRow(rowId, "content");
    else if (reason === "up") focusPreviousRow(rowId, "content");
    else if (reason === "tab") focusNextCell(rowId, "content");
    else if (reason === "shift-tab") focusPreviousCell(rowId, "content");
    else if (isTrailingId(rowId) || currentRow(rowId)) focusCell(rowId, "content");
    else focusCell(bookStore.trailingRow.peek().id, "content");
  };
  const exitRef = useRef(exit);
  exitRef.current = exit;

  useEffect(() => {
    if (!editing) return;
    const handler = (reason: ExitReason) => exitRef.current(reason);
    uiState.setExitEditHandler(handler);
    return () => {
      if (uiState.exitEditHandler === handler) uiState.setExitEditHandler(null);
    };
  }, [editing]);

  useLayoutEffect(() => {
    if (!pending) return;
    uiState.pendingEditId.value = null;
    begin("key");
  }, [pending]);

  // An edit still open when the row goes away is recorded. Without one, the row
  // leaves the editing state alone: a trailing row committed under the same id
  // may already be editing in its new place.
  useEffect(
    () => () => {
      if (!openEdit.current) return;
      const cmd = end(false);
      if (cmd) bookStore.execute(cmd);
    },
    [],
  );

  const insertBelow = () => {
    if (isTrailingId(rowId)) {
      // Close the edit without its own commit: the row is committed once, empty or not.
      openEdit.current = null;
      uiState.endEditing(cell);
      bookStore.commitTrailingRow();
      startEditingRow(bookStore.trailingRow.peek().id);
      return;
    }
    uiState.exitEdit("none");
    const row = currentRow(rowId);
    const next = bookStore.insertRowAfter(rowId, row?.type ?? "text");
    startEditingRow(next.id);
  };

  const deleteRow = () => {
    const cmd = end(false);
    if (cmd) bookStore.execute(cmd);
    const items = bookStore.activeNode.items;
    const at = items.findIndex((r) => r.id === rowId);
    if (at < 0) return;
    const nextId = items[at + 1]?.id ?? items[at - 1]?.id ?? bookStore.trailingRow.peek().id;
    bookStore.execute(new DeleteRowCommand(items, at));
    requestAnimationFrame(() => focusCell(nextId, "content"));
  };

  const onChange = (next: Token[]) => {
    const value = tokensToData(next);
    emitted.current = { data: value, tokens: next };
    if (isTrailingId(rowId)) bookStore.setTrailingRowData(value);
    else bookStore.setItemDataDirect(rowId, value);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (openEdit.current || e.ctrlKey || e.metaKey || e.altKey || rowSelection.selectedIds.peek().size > 0) return;
    const take = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    switch (e.key) {
      case "Enter":
        return take(() => begin("key"));
      case "Tab":
        return take(() => (e.shiftKey ? focusPreviousCell(rowId, "content") : focusNextCell(rowId, "content")));
      case "ArrowDown":
        return take(() => focusNextRow(rowId, "content"));
      case "ArrowUp":
        return take(() => focusPreviousRow(rowId, "content"));
      case "ArrowLeft":
        return take(() => focusPreviousColumn(rowId, "content"));
      case "ArrowRight":
        return take(() => focusNextColumn(rowId, "content"));
      case "Delete":
      case "Backspace":
        return take(() => {
          const row = currentRow(rowId);
          if (!row || row.data === "") return;
          if (isTrailingId(rowId)) bookStore.setTrailingRowData("");
          else bookStore.execute(new EditTextCommand(bookStore.activeNode.items, rowId, row.data, ""));
        });
      case "Insert":
        return take(insertBelow);
    }
  };

  const onBlur = (e: FocusEvent) => {
    if (!openEdit.current) return;
    const next = e.relatedTarget as HTMLElement | null;
    if (!next || !next.closest(".row-list") || root.current?.contains(next)) return;
    const cmd = end(false);
    if (cmd) bookStore.execute(cmd);
  };

  const module = ModuleRegistry.has(type) ? ModuleRegistry.get(type) : null;
  const typeName = module ? rowTypeDisplayName(type) : type;
  return (
    <div
      ref={root}
      class={displayClass("content-cell", display)}
      data-content-cell={rowId}
      data-item-type={type}
      onKeyDown={onKeyDown}
      onClick={() => {
        if (editing) return;
        rowSelection.clear();
        if (!openEdit.current) focusArea(false);
      }}
    >
      <TokenTextEditor
        value={tokens}
        readOnly={!editing}
        placeholder={trailing ? formatMessage("editor.trailingPlaceholder", "Type to add a row…") : undefined}
        ariaLabel={formatMessage("editor.rowLabel", "Row {index}, {type}", { index: index + 1, type: typeName })}
        onChange={onChange}
        onBeginEdit={begin}
        onExitEdit={exit}
        onInsertBelow={insertBelow}
        onDeleteRow={trailing ? undefined : deleteRow}
        onBlur={onBlur}
        onEditorAPI={(api) => (api ? uiState.registerEditor(rowId, api) : uiState.unregisterEditor(rowId))}
      />
      {module?.hasCustomPreview && <PreviewCell type={type} data={data} />}
    </div>
  );
}

function PreviewCell({ type, data }: { type: string; data: string }) {
  const el = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const target = el.current;
    if (!target) return;
    target.textContent = "";
    if (ModuleRegistry.has(type)) ModuleRegistry.get(type).drawPreview(data, target);
    else target.textContent = data;
  }, [type, data]);
  return <div ref={el} class="preview-cell" aria-label={formatMessage("editor.preview", "Preview")} />;
}

export function PageStartMarker({ page }: { page: number }) {
  return (
    <tr class="page-break" role="row" aria-label={formatMessage("editor.pageStarts", "Page {page} starts here", { page })}>
      <td class="page-break__cell page-break__cell--line" role="cell" colSpan={6} data-label={formatMessage("editor.pageLabel", "Page {page}", { page })} />
    </tr>
  );
}

/**
 * Rows within about a screen of the view, shown in full. The others keep their
 * line and cells but show plain text: a full row (token editor, chips, type
 * field) costs the page far more to build and to lay out on every change.
 */
export const nearRowIds = signal<ReadonlySet<string>>(new Set());

/** Indices of the first and last of the ordered lines whose box reaches [top, bottom]. */
export function linesWithin(lines: ArrayLike<Element>, top: number, bottom: number): [number, number] {
  let lo = 0;
  let hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid]!.getBoundingClientRect().bottom < top) lo = mid + 1;
    else hi = mid;
  }
  const first = lo;
  hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (lines[mid]!.getBoundingClientRect().top <= bottom) lo = mid + 1;
    else hi = mid;
  }
  return [first, lo - 1];
}

/** Rows per block of the grid; a block away from the view is not laid out (see the stylesheet). */
export const ROWS_PER_BLOCK = 50;

/** Height a row of a block away from the view takes; fixed, so such a block keeps its height. */
const FAR_ROW_HEIGHT = 37;

/** The block at the top of the view and where it was, kept in place while blocks change. */
let anchor: { block: Element; top: number; scroller: HTMLElement } | null = null;

/** Scrolls back by what a block that changed moved the block at the top of the view. */
function keepAnchor(): void {
  if (!anchor || !anchor.block.isConnected) return;
  const moved = anchor.block.getBoundingClientRect().top - anchor.top;
  if (moved !== 0) anchor.scroller.scrollTop += moved;
}

/**
 * Finds the rows near the scroller's view and publishes them when they changed.
 * Whole blocks are taken: the rows of a block away from the view are not
 * displayed and have no box to read.
 */
export function measureNearRows(table: HTMLElement): void {
  const scroller = table.closest<HTMLElement>(".editor-area") ?? table.parentElement;
  // The part of the scroller inside the window: what can be seen of the grid.
  const box = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  const view = { top: Math.max(box.top, 0), bottom: window.innerHeight > 0 ? Math.min(box.bottom, window.innerHeight) : box.bottom };
  const margin = Math.max((view.bottom - view.top) / 2, 300);
  const blocks = table.querySelectorAll(":scope > tbody.row-list__block");
  const [first, last] = linesWithin(blocks, view.top - margin, view.bottom + margin);
  const ids = new Set<string>();
  for (let b = first; b <= last; b++) {
    for (const cell of blocks[b]!.querySelectorAll(":scope > tr > td > [data-type-cell]")) ids.add(cell.getAttribute("data-type-cell")!);
  }
  const old = nearRowIds.peek();
  if (ids.size === old.size && [...ids].every((id) => old.has(id))) return;
  const [top] = linesWithin(blocks, view.top, view.bottom);
  const block = blocks[top];
  if (scroller && block) {
    const mark = { block, top: block.getBoundingClientRect().top, scroller };
    anchor = mark;
    requestAnimationFrame(() => {
      if (anchor === mark) anchor = null;
    });
  }
  nearRowIds.value = ids;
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

export const EditorRow = memo(function EditorRow({ mark, rowId, type, data, comment, index, trailing, showBraille }: EditorRowProps) {
  editorStats.rowRenders++;
  const selected = useComputed(() => rowSelection.selectedIds.value.has(rowId)).value;
  // A row far from the view is shown in full once it is to be edited or holds the active cell.
  const wanted = useComputed(
    () =>
      nearRowIds.value.has(rowId) ||
      uiState.pendingEditId.value === rowId ||
      uiState.activeCell.value?.id === rowId ||
      uiState.editingCellRef.value?.id === rowId,
  ).value;
  const full = trailing || wanted;
  const line = useRef<HTMLTableRowElement>(null);
  const wasFull = useRef(false);
  // The row holding the active cell came up in full (its light cell had the focus,
  // or it was sent to from elsewhere, or it moved to another block): focus its cell.
  useLayoutEffect(() => {
    if (full && !wasFull.current) {
      const active = uiState.activeCell.peek();
      if (active?.id === rowId && !line.current?.contains(document.activeElement)) {
        focusCell(rowId, active.col);
        cellElement(rowId, active.col)?.scrollIntoView?.({ block: "nearest" });
      }
    }
    wasFull.current = full;
  }, [full]);
  const dragOver = useRef(false);
  let cls = "editor-row";
  if (trailing) cls += " editor-row--trailing";
  if (selected) cls += " editor-row--selected";

  const onHandleClick = (e: MouseEvent) => {
    // Commit a text edit elsewhere before the active cell goes.
    uiState.exitEdit("none");
    uiState.setActiveCell(null);
    if (e.shiftKey) rowSelection.selectRange(bookStore.activeNode.items.map((r) => r.id), rowId);
    else if (e.ctrlKey || e.metaKey) rowSelection.toggle(rowId);
    else rowSelection.selectOne(rowId);
  };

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
        {full ? <TypeCell rowId={rowId} type={type} trailing={trailing} /> : typeStandIn(rowId, type)}
      </td>
      <td class="editor-row__cell editor-row__cell--content" role="gridcell">
        {full ? (
          <ContentCell rowId={rowId} type={type} data={data} index={index} trailing={trailing} />
        ) : (
          contentStandIn(rowId, type, data)
        )}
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

/** The line of a row in a block away from the view: its text and braille, no controls (and not rendered on screen). */
function farLine(l: Line, showBraille: boolean) {
  return (
    <>
      {l.mark !== undefined && <PageStartMarker page={l.mark} />}
      <tr class="editor-row" role="row">
        <td class="editor-row__cell editor-row__cell--type" role="gridcell">
          <div class="type-cell" data-type-cell={l.id} data-item-type={l.type} tabIndex={-1}>
            {shownTypeName(l.type)}
          </div>
        </td>
        <td class="editor-row__cell editor-row__cell--content" role="gridcell">
          <div class="content-cell" data-content-cell={l.id} data-item-type={l.type} tabIndex={-1}>
            {dataToText(l.data)}
          </div>
        </td>
        {showBraille && (
          <td class="editor-row__cell editor-row__cell--braille" role="gridcell">
            <div class="braille-cell" data-braille-cell={l.id} lang="und-Brai" tabIndex={-1}>
              {shownBraille(l.type, l.data)}
            </div>
          </td>
        )}
      </tr>
    </>
  );
}

const RowBlock = memo(
  function RowBlock({ start, lines, showBraille }: RowBlockProps) {
    const held = useRef(lines);
    held.current = lines;
    // A block is far while no row of it is near the view, active, or to be edited.
    const far = useComputed(() => {
      const near = nearRowIds.value;
      const wanted = [uiState.activeCell.value?.id, uiState.pendingEditId.value, uiState.editingCellRef.value?.id];
      return !held.current.some((l) => near.has(l.id) || wanted.includes(l.id));
    }).value;
    // Blocks that change between plain and full lines change height: keep the view where it was.
    useLayoutEffect(keepAnchor, [far]);
    if (far) {
      return (
        <tbody class="row-list__block row-list__block--far" style={`--block-height:${lines.length * FAR_ROW_HEIGHT}px`}>
          {lines.map((l) => (
            <Fragment key={l.id}>{farLine(l, showBraille)}</Fragment>
          ))}
        </tbody>
      );
    }
    return (
      <tbody class="row-list__block">
        {lines.map((l, j) => (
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
        ))}
      </tbody>
    );
  },
  (a: RowBlockProps, b: RowBlockProps) => a.start === b.start && a.showBraille === b.showBraille && sameLines(a.lines, b.lines),
);

export function RowGrid() {
  const view = bookStore.document.value;
  const rows = view.items;
  const trailing = bookStore.trailingRow.value;
  const showBraille = uiState.showBraille.value;
  const result = previewService.result.value;
  const marks = pageStartMarks(rows, result ? result.pageOfRow : null);

  useEffect(() => previewService.activate(), []);

  const table = useRef<HTMLTableElement>(null);
  // Measured at once when the rows change, so the first frame already shows the rows in view in full.
  useLayoutEffect(() => {
    if (table.current) measureNearRows(table.current);
  }, [rows.length, rows[0]?.id, showBraille, result]);
  useEffect(() => {
    let frame = 0;
    const onMove = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        if (table.current) measureNearRows(table.current);
      });
    };
    // Whatever scrolls (the editor area, the page), the rows near the view may change.
    document.addEventListener("scroll", onMove, { capture: true, passive: true });
    window.addEventListener("resize", onMove);
    return () => {
      document.removeEventListener("scroll", onMove, { capture: true });
      window.removeEventListener("resize", onMove);
      if (frame) cancelAnimationFrame(frame);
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
      {panelLink("source", formatMessage("panel.source", "Source"), formatMessage("props.addSourceImage", "add a source image…"))}{" "}
      {panelLink("assistant", formatMessage("panel.assistant", "Assistant"), formatMessage("editor.hints.assistant", "ask the assistant…"))}{" "}
      <button type="button" class="ribbon-link" onClick={() => (uiState.helpOpen.value = true)}>
        {formatMessage("editor.hints.shortcuts", "keyboard shortcuts (F1)")}
      </button>
    </div>
  );
}
