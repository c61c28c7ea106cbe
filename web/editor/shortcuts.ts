// The shortcut table the help dialog shows and the editor follows.
import { defineMessage, formatDescriptor, type MessageDescriptor } from "../i18n";

type ShortcutGroup = "editing" | "rows" | "rowType" | "file" | "view";

/**
 * A line of the shortcuts dialog: its keys are the shortcuts of the named
 * actions, or a text of its own (a message where it holds words, not only key names).
 */
interface ShortcutLine {
  group: ShortcutGroup;
  keys: string | MessageDescriptor | readonly string[];
  description: MessageDescriptor;
}

/** A section of the dialog: a group of the table, or the title a registered action brings. */
export type ShortcutSection = ShortcutGroup | MessageDescriptor;

export interface Shortcut {
  group: ShortcutSection;
  keys: string;
  description: MessageDescriptor;
}

const SHORTCUT_GROUP_TITLES: Record<ShortcutGroup, MessageDescriptor> = {
  editing: defineMessage("shortcuts.group.editing", "Editing"),
  rows: defineMessage("shortcuts.group.rows", "Rows"),
  rowType: defineMessage("shortcuts.group.rowType", "Row type"),
  file: defineMessage("shortcuts.group.file", "File"),
  view: defineMessage("shortcuts.group.view", "View"),
};

const s = (group: ShortcutGroup, keys: ShortcutLine["keys"], id: string, text: string): ShortcutLine => ({
  group,
  keys,
  description: defineMessage(id, text),
});

// Keys handled by the cells, the token editor or the shell have texts of their
// own; the others name the actions whose shortcuts they show.
const SHORTCUT_LINES: readonly ShortcutLine[] = [
  s("editing", defineMessage("shortcuts.keys.startEditing", "Type / F2 / Enter"), "shortcuts.startEditing", "Start editing the selected row (text is kept, caret at the end)"),
  s("editing", "Enter", "shortcuts.enter", "Finish the row and start a new one below (headings continue as text)"),
  s("editing", "Shift+Enter", "shortcuts.shiftEnter", "New line inside the row"),
  s("editing", "Esc", "shortcuts.escape", "Leave editing and revert the row (Ctrl+Z brings the text back)"),
  s("editing", "Tab / Shift+Tab", "shortcuts.tab", "Next / previous cell"),
  s("editing", "↑ ↓ ← →", "shortcuts.arrows", "Move between rows and columns; inside text at the first/last line they leave the row"),
  s("editing", ["edit.undo", "edit.redo"], "shortcuts.undoRedo", "Undo / redo"),
  s("editing", ["insert.symbol"], "shortcuts.palette", "Insert a symbol or Braille control (searchable palette)"),
  s("rows", ["rows.insertBelow"], "shortcuts.insert", "New empty row below (same type)"),
  s("rows", ["insert.pageBreak"], "shortcuts.pageBreak", "Page break after this row"),
  s("rows", "Delete / Backspace", "shortcuts.delete", "Clear the selected cell; with rows selected: delete the rows"),
  s("rows", ["rows.deleteEdited"], "shortcuts.deleteRow", "Delete this row"),
  s("rows", ["rows.comment"], "shortcuts.comment", "Add or edit the row's comment"),
  s("rows", ["rows.moveUp", "rows.moveDown"], "shortcuts.moveRows", "Move the current or selected rows up / down"),
  s("rows", ["rows.selectAll"], "shortcuts.selectAll", "Select all rows (inside text: select the text)"),
  s("rows", "Ctrl+C / X / V", "shortcuts.clipboard", "Copy, cut, paste rows (or text while editing)"),
  s("rows", defineMessage("shortcuts.keys.handle", "Click handle, Shift/Ctrl+click"), "shortcuts.handle", "Select rows; drag the handle to reorder"),
  s("rowType", ["rowType.text"], "module.text", "Text"),
  s("rowType", "Ctrl+1 / 2 / 3", "shortcuts.headings", "Heading 1 / 2 / 3"),
  s("rowType", ["rowType.math"], "module.math", "Math"),
  s("rowType", ["rowType.raw"], "module.raw", "Raw Braille"),
  s("file", ["file.new", "file.open"], "shortcuts.newOpen", "New / open book"),
  s("file", ["file.save", "file.saveAs"], "shortcuts.save", "Save / save as"),
  s("file", ["file.print"], "shortcuts.print", "Print the rows (Book → Print)"),
  s("view", ["view.help"], "shortcuts.help", "This help"),
  s("view", "F4, F6 – F10", "shortcuts.panels", "Show / hide panels (Properties, Pages, Assistant, Source, Documents, Structure)"),
  s("view", ["view.collapseRibbon"], "shortcuts.ribbon", "Collapse / expand the ribbon"),
];

const isActionList = (keys: MessageDescriptor | readonly string[]): keys is readonly string[] => Array.isArray(keys);

/** The dialog's lines, the keys of action lines taken from the actions table. */
export function shortcutLines(shortcutOf: (actionId: string) => string | undefined): Shortcut[] {
  return SHORTCUT_LINES.map(({ group, keys, description }) => ({
    group,
    keys: typeof keys === "string" ? keys : isActionList(keys) ? keys.map((id) => shortcutOf(id) ?? "").join(" / ") : formatDescriptor(keys),
    description,
  }));
}

/** Lines for the registered actions that bring a section of their own: the keys of the layers above the editor. */
export function sectionedShortcutLines(
  actions: readonly { label: MessageDescriptor; shortcut?: string; shortcutGroup?: MessageDescriptor }[],
): Shortcut[] {
  return actions.flatMap(({ label, shortcut, shortcutGroup }) =>
    shortcut && shortcutGroup ? [{ group: shortcutGroup, keys: shortcut, description: label }] : [],
  );
}

export const sectionKey = (section: ShortcutSection): string => (typeof section === "string" ? section : section.id);

export function sectionTitle(section: ShortcutSection): MessageDescriptor {
  return typeof section === "string" ? SHORTCUT_GROUP_TITLES[section] : section;
}

/** Groups in the order they first occur in the table. */
export function shortcutGroups(lines: readonly Shortcut[]): { group: ShortcutSection; entries: Shortcut[] }[] {
  const out: { group: ShortcutSection; entries: Shortcut[] }[] = [];
  for (const entry of lines) {
    let g = out.find((x) => sectionKey(x.group) === sectionKey(entry.group));
    if (!g) out.push((g = { group: entry.group, entries: [] }));
    g.entries.push(entry);
  }
  return out;
}

const HOT_KEYS: Record<string, string> = { "0": "text", "1": "heading1", "2": "heading2", "3": "heading3", m: "math", r: "raw" };

export function rowTypeForHotKey(key: string): string | null {
  const k = key.toLowerCase();
  return Object.hasOwn(HOT_KEYS, k) ? HOT_KEYS[k]! : null;
}

/**
 * The digit of a digit key, by the key pressed rather than the character it
 * types: layouts type other characters on the digit row and need Shift for the
 * digits (the Czech one types + ě š č there), yet Ctrl+1 is the key marked 1.
 * The keypad's digits count as they type. Null for any other key.
 */
export function digitKeyOf(e: KeyboardEvent): string | null {
  const row = /^Digit(\d)$/.exec(e.code);
  if (row) return row[1]!;
  return /^\d$/.test(e.key) ? e.key : null;
}
