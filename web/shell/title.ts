// The window title and the question before unsaved changes are thrown away.
import { uiState } from "../editor";
import { formatMessage } from "../i18n";
import { shellBookStore } from "./bookPort";
import type { HostAdapter } from "./host/types";

export const PRODUCT_NAME = "Quillet";

/** The book's name or "Untitled", "*" while modified, an en dash and the product name. */
export function formatWindowTitle(name: string, modified: boolean): string {
  const shown = name || formatMessage("file.untitled", "Untitled");
  return `${shown}${modified ? "*" : ""} \u2013 ${PRODUCT_NAME}`;
}

export function windowTitle(): string {
  const store = shellBookStore();
  return formatWindowTitle(store.book.value.name, store.modified.value);
}

/** Ends any cell editing; true when there is nothing to lose or the user agrees to lose it. */
export async function confirmDiscardChanges(host: HostAdapter): Promise<boolean> {
  uiState.exitEdit("none");
  if (!shellBookStore().modified.value) return true;
  return host.dialogs.confirm(
    formatMessage("file.discardQuestion", "The book has unsaved changes. Discard them?"),
    formatMessage("file.discardTitle", "Unsaved changes"),
  );
}
