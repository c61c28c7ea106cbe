// The root of the editor pane: the grid, the hints, the dialogs and the editor's keys.
import { useEffect, useRef } from "preact/hooks";
import { bookStore, rowSelection } from "../book";
import { formatDescriptor, formatMessage } from "../i18n";
import type { Announce, HostAdapter } from "../host";
import { printEditorView } from "./exports";
import { newBookCommand, openBookCommand, saveBookCommand } from "./fileCommands";
import { EditorHints, openImport, RowGrid } from "./grid";
import {
  changeRowType,
  copySelection,
  cutSelection,
  deleteRows,
  focusCell,
  hasRowTargets,
  insertPageBreak,
  moveRows,
  pasteAtSelection,
  visibleRowIds,
} from "./rowCommands";
import { rowTypeForHotKey, SHORTCUT_GROUP_TITLES, shortcutGroups } from "./shortcuts";
import { SymbolPalette } from "./SymbolPalette";
import { sameCell, uiState, type CellColumn } from "./uiState";

export interface EditorAreaProps {
  host: HostAdapter;
  announce: Announce;
  /** Opens a panel of the dock by its id, for the hints of an empty document. */
  showPanel?: (id: string) => void;
}

const CELL_ATTRS: [string, CellColumn][] = [
  ["data-type-cell", "type"],
  ["data-content-cell", "content"],
  ["data-braille-cell", "braille"],
];

/** Receives dropped image and PDF files; the import subsystem installs it. */
let dropHandler: ((images: File[], pdf: File | null) => void) | null = null;
export function setDroppedFilesHandler(fn: ((images: File[], pdf: File | null) => void) | null): void {
  dropHandler = fn;
}

function isTypingText(e: KeyboardEvent): boolean {
  return uiState.editingCell.peek() && (e.target as HTMLElement | null)?.tagName === "TEXTAREA";
}

function isInField(e: KeyboardEvent): boolean {
  const tag = (e.target as HTMLElement | null)?.tagName;
  return tag === "INPUT" || tag === "SELECT";
}

function pageHasTextSelection(): boolean {
  const sel = typeof window.getSelection === "function" ? window.getSelection() : null;
  return !!sel && !sel.isCollapsed && sel.toString() !== "";
}

export function EditorArea({ host, announce, showPanel }: EditorAreaProps) {
  const root = useRef<HTMLDivElement>(null);
  const ctx = useRef({ host, announce });
  ctx.current = { host, announce };

  useEffect(() => uiState.followBook(bookStore), []);

  useEffect(() => {
    const focusFirst = () => {
      const first = visibleRowIds()[0];
      if (first) focusCell(first, "content");
    };
    focusFirst();
    // The restored book replaces the rows shown at first, and with them the focused one.
    let live = true;
    void bookStore.ready.then(() =>
      requestAnimationFrame(() => {
        if (live && !root.current?.contains(document.activeElement)) focusFirst();
      }),
    );
    return () => {
      live = false;
    };
  }, []);

  // Window keys: file commands and help, wherever the focus is.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { host, announce } = ctx.current;
      if (e.key === "F1") {
        e.preventDefault();
        if (e.ctrlKey || e.metaKey) uiState.toggleRibbonCollapsed();
        else uiState.helpOpen.value = true;
        return;
      }
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const key = e.key.toLowerCase();
      if (key === "s") {
        e.preventDefault();
        void saveBookCommand(host, announce, e.shiftKey);
      } else if (key === "o" && !e.shiftKey) {
        e.preventDefault();
        void openBookCommand(host, announce);
      } else if (key === "n" && !e.shiftKey) {
        e.preventDefault();
        void newBookCommand(host, announce);
      } else if (key === "p" && !e.shiftKey) {
        e.preventDefault();
        uiState.exitEdit("none");
        printEditorView();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onKeyDown = (e: KeyboardEvent) => {
    const typing = isTypingText(e);
    const field = isInField(e);
    const mod = e.ctrlKey || e.metaKey;
    const take = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    if (mod && !e.shiftKey && !e.altKey) {
      const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
      const type = e.key.length === 1 ? rowTypeForHotKey(e.key) : null;
      if (type) return take(() => changeRowType(type, announce));
      if (key === "Enter") return take(() => insertPageBreak(announce));
      if (key === "z" && !typing)
        return take(() => {
          bookStore.undo();
          announce(formatMessage("announce.undone", "Undone"));
        });
      if (key === "y" && !typing)
        return take(() => {
          bookStore.redo();
          announce(formatMessage("announce.redone", "Redone"));
        });
      if (key === " ") return take(() => uiState.openPalette());
      if (key === "a" && !typing && !field)
        return take(() => {
          const ids = bookStore.activeNode.items.map((r) => r.id);
          if (ids.length > 0) rowSelection.selectRange(ids, ids[ids.length - 1]!);
        });
      if (key === "c" && !typing && !field && !pageHasTextSelection()) return take(() => copySelection(host, announce));
      if (key === "x" && !typing && !field) return take(() => cutSelection(host, announce));
      if (key === "v" && !typing && !field) return take(() => void pasteAtSelection(host, announce));
      if ((key === "ArrowUp" || key === "ArrowDown") && !typing && !field && hasRowTargets())
        return take(() => moveRows(key === "ArrowUp" ? "up" : "down", announce));
      // Ctrl+Delete and Ctrl+Backspace delete selected rows like the plain keys.
      if (key !== "Delete" && key !== "Backspace") return;
    }
    if (mod && e.shiftKey && !e.altKey && e.key.toLowerCase() === "z" && !typing) {
      return take(() => {
        bookStore.redo();
        announce(formatMessage("announce.redone", "Redone"));
      });
    }
    if (typing || field || rowSelection.selectedIds.peek().size === 0) return;
    if (e.key === "Delete" || e.key === "Backspace") return take(() => deleteRows(announce));
    if (e.key === "Escape") return take(() => rowSelection.clear());
    if ((e.key === "ArrowDown" || e.key === "ArrowUp") && uiState.activeCell.peek() === null) {
      return take(() => {
        rowSelection.clear();
        const ids = bookStore.activeNode.items.map((r) => r.id);
        const id = e.key === "ArrowDown" ? ids[0] : ids[ids.length - 1];
        if (id) focusCell(id, "content");
      });
    }
  };

  const onFocusIn = (e: FocusEvent) => {
    let el = e.target as HTMLElement | null;
    for (; el && el !== root.current; el = el.parentElement) {
      for (const [attr, col] of CELL_ATTRS) {
        const id = el.getAttribute(attr);
        if (id !== null) {
          const cell = { id, col };
          if (!sameCell(uiState.activeCell.peek(), cell)) uiState.setActiveCell(cell);
          return;
        }
      }
    }
  };

  const onDragOver = (e: DragEvent) => {
    if (e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files")) e.preventDefault();
  };

  const onDrop = (e: DragEvent) => {
    const files = Array.from(e.dataTransfer?.files ?? []);
    const images = files.filter((f) => f.type.startsWith("image/"));
    const pdf = files.find((f) => f.name.toLowerCase().endsWith(".pdf")) ?? null;
    if (images.length === 0 && !pdf) return;
    e.preventDefault();
    openImport();
    dropHandler?.(images, pdf);
  };

  return (
    <div
      ref={root}
      class="editor-area"
      tabIndex={-1}
      aria-label={formatMessage("editor.label", "Document editor")}
      onKeyDown={onKeyDown}
      onFocusIn={onFocusIn}
      onDragOver={onDragOver}
      onDrop={onDrop}
    >
      <RowGrid />
      <EditorHints announce={announce} showPanel={showPanel} />
      {uiState.helpOpen.value && <ShortcutsDialog onClose={() => (uiState.helpOpen.value = false)} />}
      {uiState.paletteQuery.value !== null && (
        <SymbolPalette
          key={uiState.paletteQuery.value}
          initialQuery={uiState.paletteQuery.value}
          announce={announce}
          onClose={() => uiState.closePalette()}
        />
      )}
    </div>
  );
}

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const el = dialog.current;
    if (el && typeof el.showModal === "function" && !el.open) el.showModal();
  }, []);
  const title = formatMessage("shortcuts.title", "Keyboard shortcuts");
  return (
    <dialog ref={dialog} class="shortcuts-dialog print-dialog" aria-label={title} onKeyDown={(e) => e.stopPropagation()} onClose={onClose}>
      <h2 class="print-dialog__title">{title}</h2>
      <div class="shortcuts-dialog__groups">
        {shortcutGroups().map(({ group, entries }) => (
          <section key={group} class="shortcuts-dialog__group">
            <h3>{formatDescriptor(SHORTCUT_GROUP_TITLES[group])}</h3>
            <table>
              <tbody>
                {entries.map((s) => (
                  <tr key={s.keys + s.description.id}>
                    <td>
                      <kbd>{s.keys}</kbd>
                    </td>
                    <td>{formatDescriptor(s.description)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </section>
        ))}
      </div>
      <div class="print-dialog__actions">
        <button type="button" class="print-dialog__btn print-dialog__btn--ok" onClick={onClose}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
    </dialog>
  );
}
