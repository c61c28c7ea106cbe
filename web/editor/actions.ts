// The editor's actions: one entry per command with its shortcut, the key test
// that the keyboard handler runs, what it does and when its button is enabled.
// The keys, the ribbon's tooltips and the shortcuts dialog all read this table;
// later subsystems add their actions by registering them.
import { Registry } from "../braille";
import type { Announce, HostAdapter } from "../host";
import type { MessageDescriptor } from "../i18n";
import { EDITOR_ACTIONS, TEXT_ACTIONS } from "./actionTable";

export interface ActionContext {
  host: HostAdapter;
  announce: Announce;
}

/** The row whose text is being edited, to the keys heard in that text. */
export interface EditedRow {
  deleteRow(): void;
}

/** Where a key press happened, as the key tests need it. */
export interface KeyPlace {
  /**
   * A cell is being edited and the key comes from its text area; for window
   * keys, the key comes from any text field that can be typed into.
   */
  typing: boolean;
  /** The key comes from an input field or a select. */
  field: boolean;
}

export interface EditorAction<Context = ActionContext> {
  readonly id: string;
  label: MessageDescriptor;
  /** The key as tooltips and the shortcuts dialog show it. */
  shortcut?: string;
  /**
   * Where its key is heard: "window" wherever the focus is (unless a dialog
   * stops the key), "editor" for keys that reach the editor area, "text" in
   * the text of the row being edited, or the scope of a view that hears its
   * own keys. Without a key test the key belongs to someone else (a cell, the
   * shell) and the shortcut is only shown.
   */
  keyScope?: string;
  /**
   * The section of the shortcuts dialog that lists its key, for an action that
   * no line of the shortcut table names (the keys of the panels).
   */
  shortcutGroup?: MessageDescriptor;
  matches?(event: KeyboardEvent, place: KeyPlace): boolean;
  /**
   * Does the work, with what the key or the button was heard by: the host and
   * announce for the window, the editor and the ribbon; the view itself for a
   * view's own scope. A key hands its press too, for keys that read it (which
   * arrow). None for a key that a text box keeps as its own (a new line): the
   * table only says what it does.
   */
  perform?(context: Context, event?: KeyboardEvent): void;
  /** Whether its button can be pressed now; reads signals, so views follow it. */
  enabled?(): boolean;
}

// Each scope hands its actions a context of its own; one registry holds them all.
export const actionRegistry = new Registry<EditorAction<any>>([...EDITOR_ACTIONS, ...TEXT_ACTIONS]);

/** The shown shortcut of a registered action. */
export function shortcutOf(id: string): string | undefined {
  return actionRegistry.get(id)?.shortcut;
}

export function performAction(id: string, ctx: ActionContext): void {
  actionRegistry.get(id)?.perform?.(ctx);
}

/**
 * Runs the first action of the scope whose key test takes the event, with the
 * context its scope hands over; true when one did.
 */
export function runKey(scope: string, event: KeyboardEvent, place: KeyPlace, context: unknown): boolean {
  const action = actionRegistry.peekList().find((a) => a.keyScope === scope && a.matches?.(event, place));
  if (!action) return false;
  event.preventDefault();
  action.perform?.(context, event);
  return true;
}
