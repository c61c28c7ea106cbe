// New, Open, Save and Save as through the host's dialogs, and the window title.
import { MAX_BOOK_FILE_BYTES, bookStore } from "../book";
import { formatMessage } from "../i18n";
import { isForbiddenPath, type Announce, type FileFilter, type HostAdapter } from "../host";
import { uiState } from "./uiState";

const PRODUCT_NAME = "Quillet";

function bookFileFilters(): FileFilter[] {
  return [{ name: formatMessage("file.filter.qlt", "Quillet"), extensions: ["qlt"] }];
}

export function fileNameOfPath(path: string): string {
  const i = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
  return i < 0 ? path : path.slice(i + 1);
}

export function windowTitle(): string {
  const name = bookStore.book.value.name || formatMessage("file.untitled", "Untitled");
  return `${name}${bookStore.modified.value ? "*" : ""} \u2013 ${PRODUCT_NAME}`;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function confirmDiscardChanges(host: HostAdapter): Promise<boolean> {
  uiState.exitEdit("none");
  if (!bookStore.modified.peek()) return true;
  return host.dialogs.confirm(
    formatMessage("file.discardQuestion", "The book has unsaved changes. Discard them?"),
    formatMessage("file.discardTitle", "Unsaved changes"),
    { destructive: true },
  );
}

export async function newBookCommand(host: HostAdapter, announce: Announce): Promise<void> {
  if (!(await confirmDiscardChanges(host))) return;
  await bookStore.newDocument();
  announce(formatMessage("file.announce.newBook", "New book created"));
}

function openFailed(host: HostAdapter, error: unknown): Promise<void> {
  return host.dialogs.alert(
    formatMessage("file.openFailed", "Failed to open file: {error}", { error: errorText(error) }),
    formatMessage("common.error", "Error"),
  );
}

export async function openBookCommand(host: HostAdapter, announce: Announce): Promise<void> {
  if (!(await confirmDiscardChanges(host))) return;
  let file;
  try {
    file = await host.fileSystem.openFile(
      [...bookFileFilters(), { name: formatMessage("file.filter.all", "All files"), extensions: ["*"] }],
      MAX_BOOK_FILE_BYTES,
    );
  } catch (error) {
    // A file that cannot be read (a device, a pipe, a file too large) is told
    // at once; the book stays as it was.
    console.error("[open] the file could not be chosen or read:", error);
    await openFailed(host, error);
    return;
  }
  if (!file) return;
  try {
    const missing = await bookStore.loadBookFile(file.data);
    bookStore.markSaved(host.fileSystem.canWritePaths ? file.path : null);
    const name = bookStore.book.peek().name;
    if (missing.length > 0) {
      await host.dialogs.alert(
        formatMessage(
          "file.missingImages",
          "{count, plural, one {# source image is} other {# source images are}} missing from the file; the documents were opened without them.",
          { count: missing.length },
        ),
        name,
      );
    }
    announce(formatMessage("file.announce.opened", "Opened: {name}", { name }));
  } catch (error) {
    await openFailed(host, error);
  }
}

/** True when the book was written. */
export async function saveBookCommand(host: HostAdapter, announce: Announce, saveAs = false): Promise<boolean> {
  uiState.exitEdit("none");
  const saved = (path: string) =>
    announce(formatMessage("file.announce.saved", "Saved: {name}", { name: fileNameOfPath(path) }));
  try {
    // A book that cannot be serialised is a failed save too: the user must know it was not written.
    const bytes = await bookStore.serializeForFile();
    const known = bookStore.filePath.peek();
    const fs = host.fileSystem;
    let proposed = (bookStore.book.peek().name || formatMessage("file.untitledFileName", "untitled")) + ".qlt";
    if (!saveAs && known && fs.canWritePaths) {
      try {
        await fs.writeFile(known, bytes);
        bookStore.markSaved(known);
        saved(known);
        return true;
      } catch (error) {
        // The host lets the page write only files the user picked in its dialogs
        // (it remembers a bounded number across restarts): a path it no longer
        // holds is picked again, and the dialog proposes that very file.
        if (!isForbiddenPath(error)) throw error;
        proposed = known;
      }
    }
    const path = await fs.saveFile(bytes, proposed, bookFileFilters());
    if (path === null) return false;
    bookStore.markSaved(fs.canWritePaths ? path : null);
    saved(path);
    return true;
  } catch (error) {
    await host.dialogs.alert(
      formatMessage("file.saveFailed", "Failed to save: {error}", { error: errorText(error) }),
      formatMessage("common.error", "Error"),
    );
    return false;
  }
}
