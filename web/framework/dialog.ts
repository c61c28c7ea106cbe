// Native file and message dialogs. Paths the user picks become readable and
// writable by the file commands; the host remembers the files for later starts.
import { invoke } from "./core";

export interface DialogFilter {
  name: string;
  /** Without dots; "*" matches every file. */
  extensions: string[];
}

/** Button labels as plain text; absent ones are the toolkit's, in the system's language. */
export interface FileDialogLabels {
  acceptLabel?: string;
  cancelLabel?: string;
}

export interface OpenDialogOptions extends FileDialogLabels {
  title?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  defaultPath?: string;
}

export interface SaveDialogOptions extends FileDialogLabels {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

/** Without a kind, a box with a choice of buttons is a question, one with OK tells something. */
export type MessageKind = "info" | "warning" | "error" | "question";
export type MessageButtons = "Ok" | "OkCancel" | "YesNo" | "YesNoCancel";
export type MessageAnswer = "Ok" | "Cancel" | "Yes" | "No";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
  /** Return answers "Cancel" ("No" for YesNo): for questions that destroy something. */
  cancelDefault?: boolean;
  /** Button labels as plain text; absent ones are the toolkit's, in the system's language. */
  okLabel?: string;
  cancelLabel?: string;
  yesLabel?: string;
  noLabel?: string;
}

/** The chosen path (a list with `multiple`), or null when cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke("plugin:dialog|open", { ...options });
}

/** The chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke("plugin:dialog|save", { ...options });
}

/** Shows a message box; answers the pressed button ("Cancel"/"No" when closed). */
export function message(text: string, options: MessageOptions = {}): Promise<MessageAnswer> {
  return invoke("plugin:dialog|message", { message: text, ...options });
}
