// The editor's own actions, in the order their key tests run.
import { bookStore, rowSelection } from "../book";
import { defineMessage, formatMessage } from "../i18n";
import type { ActionContext, EditorAction, EditedRow, KeyPlace } from "./actions";
import { focusAfterStep, focusCell } from "./cellFocus";
import { openComment } from "./commentCell";
import { printEditorView } from "./exports";
import { newBookCommand, openBookCommand, saveBookCommand } from "./fileCommands";
import { importOpeners, openImport } from "./importEntry";
import {
  canMoveRows,
  changeRowType,
  copySelection,
  cutSelection,
  deleteRows,
  hasRowTargets,
  insertPageBreak,
  insertRow,
  moveRows,
  pasteAtSelection,
  targetRowIds,
} from "./rowCommands";
import { digitKeyOf, rowTypeForHotKey } from "./shortcuts";
import { uiState } from "./uiState";

const ctrl = (e: KeyboardEvent) => e.ctrlKey || e.metaKey;
/** Ctrl (or the Meta key) without Shift and Alt: the editor's command keys. */
const ctrlOnly = (e: KeyboardEvent) => ctrl(e) && !e.shiftKey && !e.altKey;
const keyOf = (e: KeyboardEvent) => (e.key.length === 1 ? e.key.toLowerCase() : e.key);
/** A file key: Ctrl or Meta, without Alt. */
const fileKey = (e: KeyboardEvent, key: string, shift: boolean) => ctrl(e) && !e.altKey && e.shiftKey === shift && keyOf(e) === key;
/** A Ctrl key of the rows that works only outside text and fields. */
const rowKey = (e: KeyboardEvent, p: KeyPlace, key: string) => ctrlOnly(e) && keyOf(e) === key && !p.typing && !p.field;
/**
 * The keys for selected rows: any key but a Ctrl command key (Delete and
 * Backspace count with Ctrl too), and only outside text and fields.
 */
const selectionKey = (e: KeyboardEvent, p: KeyPlace) =>
  !(ctrlOnly(e) && e.key !== "Delete" && e.key !== "Backspace") && !p.typing && !p.field && rowSelection.selectedIds.peek().size > 0;

function pageHasTextSelection(): boolean {
  const sel = typeof window.getSelection === "function" ? window.getSelection() : null;
  return !!sel && !sel.isCollapsed && sel.toString() !== "";
}

function undo({ announce }: ActionContext): void {
  // An open text edit becomes the step that this undo takes back.
  uiState.exitEdit("none");
  focusAfterStep(bookStore.undo());
  announce(formatMessage("announce.undone", "Undone"));
}

function redo({ announce }: ActionContext): void {
  uiState.exitEdit("none");
  focusAfterStep(bookStore.redo());
  announce(formatMessage("announce.redone", "Redone"));
}

/**
 * The row-type key: a digit by the key that carries it, with Shift or without
 * (layouts that need Shift for digits), a letter by the character it types.
 */
function rowTypeKeyOf(e: KeyboardEvent): string | null {
  if (!ctrl(e) || e.altKey) return null;
  const digit = digitKeyOf(e);
  if (digit !== null) return digit;
  return !e.shiftKey && e.key.length === 1 ? e.key : null;
}

function rowType(type: string, label: EditorAction["label"], shortcut: string): EditorAction {
  return {
    id: "rowType." + type,
    label,
    shortcut,
    keyScope: "editor",
    // Works while typing text too.
    matches: (e) => {
      const key = rowTypeKeyOf(e);
      return key !== null && rowTypeForHotKey(key) === type;
    },
    perform: ({ announce }) => changeRowType(type, announce),
    enabled: hasRowTargets,
  };
}

export const EDITOR_ACTIONS: readonly EditorAction[] = [
  // ---- window keys: help, the ribbon and the file commands
  {
    id: "view.help",
    label: defineMessage("shortcuts.help", "This help"),
    shortcut: "F1",
    keyScope: "window",
    matches: (e) => e.key === "F1" && !ctrl(e),
    perform: () => (uiState.helpOpen.value = true),
  },
  {
    id: "view.collapseRibbon",
    label: defineMessage("shortcuts.ribbon", "Collapse / expand the ribbon"),
    shortcut: "Ctrl+F1",
    keyScope: "window",
    matches: (e) => e.key === "F1" && ctrl(e),
    perform: () => uiState.toggleRibbonCollapsed(),
  },
  {
    id: "file.new",
    label: defineMessage("ribbon.home.newTitle", "New book"),
    shortcut: "Ctrl+N",
    keyScope: "window",
    matches: (e) => fileKey(e, "n", false),
    perform: ({ host, announce }) => void newBookCommand(host, announce),
  },
  {
    id: "file.open",
    label: defineMessage("ribbon.home.openTitle", "Open book"),
    shortcut: "Ctrl+O",
    keyScope: "window",
    matches: (e) => fileKey(e, "o", false),
    perform: ({ host, announce }) => void openBookCommand(host, announce),
  },
  {
    id: "file.save",
    label: defineMessage("ribbon.home.saveTitle", "Save book"),
    shortcut: "Ctrl+S",
    keyScope: "window",
    matches: (e) => fileKey(e, "s", false),
    perform: ({ host, announce }) => void saveBookCommand(host, announce),
  },
  {
    id: "file.saveAs",
    label: defineMessage("ribbon.home.saveAsTitle", "Save book as"),
    shortcut: "Ctrl+Shift+S",
    keyScope: "window",
    matches: (e) => fileKey(e, "s", true),
    perform: ({ host, announce }) => void saveBookCommand(host, announce, true),
  },
  {
    id: "file.print",
    label: defineMessage("shortcuts.print", "Print the rows (Book → Print)"),
    shortcut: "Ctrl+P",
    keyScope: "window",
    matches: (e) => fileKey(e, "p", false),
    perform: () => printEditorView(),
  },
  {
    id: "file.import",
    label: defineMessage("ribbon.import", "Import"),
    perform: () => openImport(),
    // Without an import dialog the buttons are disabled rather than do nothing.
    enabled: () => importOpeners.list().length > 0,
  },

  // ---- editor keys: Ctrl with a key, in the order they are tested
  rowType("text", defineMessage("module.text", "Text"), "Ctrl+0"),
  rowType("heading1", defineMessage("ribbon.home.h1", "H1"), "Ctrl+1"),
  rowType("heading2", defineMessage("ribbon.home.h2", "H2"), "Ctrl+2"),
  rowType("heading3", defineMessage("ribbon.home.h3", "H3"), "Ctrl+3"),
  rowType("math", defineMessage("module.math", "Math"), "Ctrl+M"),
  rowType("raw", defineMessage("module.raw", "Raw Braille"), "Ctrl+R"),
  {
    id: "insert.pageBreak",
    label: defineMessage("ribbon.home.pageBreakTitle", "Page break after this row"),
    shortcut: "Ctrl+Enter",
    keyScope: "editor",
    matches: (e) => ctrlOnly(e) && e.key === "Enter",
    perform: ({ announce }) => insertPageBreak(announce),
    enabled: hasRowTargets,
  },
  {
    id: "edit.undo",
    label: defineMessage("ribbon.home.undo", "Undo"),
    shortcut: "Ctrl+Z",
    // Heard wherever the focus is (the panels, the ribbon), but in a text
    // field, whose own undo acts: the row being typed in too.
    keyScope: "window",
    matches: (e, p) => ctrlOnly(e) && keyOf(e) === "z" && !p.typing,
    perform: undo,
    enabled: () => bookStore.canUndo.value || uiState.editingCell.value,
  },
  {
    id: "edit.redo",
    label: defineMessage("ribbon.home.redo", "Redo"),
    shortcut: "Ctrl+Y",
    keyScope: "window",
    // Ctrl+Shift+Z redoes too.
    matches: (e, p) =>
      ctrl(e) && !e.altKey && !p.typing && ((!e.shiftKey && keyOf(e) === "y") || (e.shiftKey && e.key.toLowerCase() === "z")),
    perform: redo,
    enabled: () => bookStore.canRedo.value,
  },
  {
    id: "insert.symbol",
    label: defineMessage("ribbon.home.symbolTitle", "Insert a symbol or Braille control"),
    shortcut: "Ctrl+Space",
    keyScope: "editor",
    matches: (e) => ctrlOnly(e) && e.key === " ",
    perform: () => uiState.openPalette(),
    enabled: () => uiState.editorAPI.value !== null,
  },
  {
    id: "rows.selectAll",
    label: defineMessage("shortcuts.selectAll", "Select all rows (inside text: select the text)"),
    shortcut: "Ctrl+A",
    keyScope: "editor",
    matches: (e, p) => rowKey(e, p, "a"),
    // Every row, whatever the anchor was: a range from the first row to the last.
    perform: () => {
      const ids = bookStore.activeNode.items.map((r) => r.id);
      if (ids.length === 0) return;
      rowSelection.selectOne(ids[0]!);
      rowSelection.selectRange(ids, ids[ids.length - 1]!);
    },
  },
  {
    id: "edit.copy",
    label: defineMessage("ribbon.home.copyTitle", "Copy rows"),
    shortcut: "Ctrl+C",
    keyScope: "editor",
    // Text selected elsewhere on the page is the browser's to copy.
    matches: (e, p) => rowKey(e, p, "c") && !pageHasTextSelection(),
    perform: ({ host, announce }) => copySelection(host, announce),
  },
  {
    id: "edit.cut",
    label: defineMessage("ribbon.home.cutTitle", "Cut rows"),
    shortcut: "Ctrl+X",
    keyScope: "editor",
    matches: (e, p) => rowKey(e, p, "x"),
    perform: ({ host, announce }) => void cutSelection(host, announce),
  },
  {
    id: "edit.paste",
    label: defineMessage("ribbon.home.pasteTitle", "Paste rows"),
    shortcut: "Ctrl+V",
    keyScope: "editor",
    matches: (e, p) => rowKey(e, p, "v"),
    perform: ({ host, announce }) => void pasteAtSelection(host, announce),
  },
  {
    id: "rows.moveUp",
    label: defineMessage("ribbon.home.upTitle", "Move the row(s) up"),
    shortcut: "Ctrl+↑",
    keyScope: "editor",
    matches: (e, p) => rowKey(e, p, "ArrowUp") && hasRowTargets(),
    perform: ({ announce }) => moveRows("up", announce),
    enabled: () => canMoveRows("up"),
  },
  {
    id: "rows.moveDown",
    label: defineMessage("ribbon.home.downTitle", "Move the row(s) down"),
    shortcut: "Ctrl+↓",
    keyScope: "editor",
    matches: (e, p) => rowKey(e, p, "ArrowDown") && hasRowTargets(),
    perform: ({ announce }) => moveRows("down", announce),
    enabled: () => canMoveRows("down"),
  },
  {
    id: "rows.comment",
    label: defineMessage("shortcuts.comment", "Add or edit the row's comment"),
    shortcut: "Shift+F2",
    keyScope: "editor",
    matches: (e) => e.key === "F2" && e.shiftKey && !ctrl(e) && !e.altKey,
    perform: () => {
      const cell = uiState.activeCell.peek();
      if (cell) openComment(cell.id);
    },
  },
  {
    id: "rows.insertAbove",
    label: defineMessage("ribbon.home.insertAboveTitle", "Insert a row above"),
    perform: ({ announce }) => insertRow("above", announce),
    enabled: hasRowTargets,
  },
  {
    id: "rows.insertBelow",
    label: defineMessage("ribbon.home.insertBelowTitle", "Insert a row below"),
    // The Insert key itself is the cells' (it inserts below the row being edited).
    shortcut: "Insert",
    perform: ({ announce }) => insertRow("below", announce),
    enabled: hasRowTargets,
  },

  // ---- editor keys for selected rows
  {
    id: "rows.delete",
    label: defineMessage("ribbon.home.deleteRowTitle", "Delete the row(s)"),
    shortcut: "Ctrl+Delete",
    keyScope: "editor",
    // Ctrl+Delete deletes the focused row too, outside its text.
    matches: (e, p) =>
      ((e.key === "Delete" || e.key === "Backspace") && selectionKey(e, p)) ||
      (ctrlOnly(e) && e.key === "Delete" && !p.typing && !p.field && targetRowIds().length > 0),
    perform: ({ announce }) => deleteRows(announce),
    enabled: () => targetRowIds().length > 0,
  },
  {
    id: "rows.clearSelection",
    label: defineMessage("actions.clearSelection", "Clear the row selection"),
    shortcut: "Esc",
    keyScope: "editor",
    matches: (e, p) => e.key === "Escape" && selectionKey(e, p),
    perform: () => rowSelection.clear(),
  },
  // With rows selected and no active cell, the arrows enter the grid at its first or last row.
  {
    id: "rows.focusFirst",
    label: defineMessage("actions.focusFirstRow", "Go to the first row"),
    shortcut: "↓",
    keyScope: "editor",
    matches: (e, p) => e.key === "ArrowDown" && selectionKey(e, p) && uiState.activeCell.peek() === null,
    perform: () => focusEdgeRow("first"),
  },
  {
    id: "rows.focusLast",
    label: defineMessage("actions.focusLastRow", "Go to the last row"),
    shortcut: "↑",
    keyScope: "editor",
    matches: (e, p) => e.key === "ArrowUp" && selectionKey(e, p) && uiState.activeCell.peek() === null,
    perform: () => focusEdgeRow("last"),
  },
];

/** Keys heard in the text of the row being edited; the others there are the token editor's own. */
export const TEXT_ACTIONS: readonly EditorAction<EditedRow>[] = [
  {
    id: "rows.deleteEdited",
    label: defineMessage("shortcuts.deleteRow", "Delete this row"),
    shortcut: "Ctrl+Delete",
    keyScope: "text",
    matches: (e) => e.key === "Delete" && e.ctrlKey,
    perform: (row) => row.deleteRow(),
  },
];

function focusEdgeRow(edge: "first" | "last"): void {
  rowSelection.clear();
  const ids = bookStore.activeNode.items.map((r) => r.id);
  const id = edge === "first" ? ids[0] : ids[ids.length - 1];
  if (id) focusCell(id, "content");
}
