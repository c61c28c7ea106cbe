// The content cell of a full grid row: the row's token editor, its open edit
// and the keys of a content cell that is not being edited; and the preview of
// rows that draw their own (rules, page breaks).
import { useComputed } from "@preact/signals";
import { useEffect, useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { BookStore, bookStore, dataToTokens, DeleteRowCommand, rowSelection, tokensToData, type Row, type Token } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { formatMessage } from "../i18n";
import { displayClass, useCellDisplay } from "./cellDisplay";
import { EditTextCommand } from "./editText";
import {
  focusCell,
  focusNextCell,
  focusNextColumn,
  focusNextRow,
  focusPreviousCell,
  focusPreviousColumn,
  focusPreviousRow,
  startEditingRow,
} from "./cellFocus";
import { TokenTextEditor, type BeginHow } from "./TokenTextEditor";
import { uiState, type ExitReason } from "./uiState";

function isTrailingId(id: string): boolean {
  return bookStore.trailingRow.peek().id === id;
}

function currentRow(id: string): Row | undefined {
  return isTrailingId(id) ? bookStore.trailingRow.peek() : bookStore.activeNode.items.find((r) => r.id === id);
}

interface ContentCellProps {
  rowId: string;
  type: string;
  data: string;
  index: number;
  trailing: boolean;
}

export function ContentCell({ rowId, type, data, index, trailing }: ContentCellProps) {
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
    else bookStore.setRowData(rowId, value);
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
