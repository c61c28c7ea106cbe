// The root of the editor pane: the grid, the hints, the dialogs and the editor's keys.
import { effect } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import { bookStore } from "../book";
import { formatMessage } from "../i18n";
import type { Announce, HostAdapter } from "../host";
import { runKey } from "./actions";
import { focusEditor, focusIsLost } from "./cellFocus";
import { OpenCommentDialog } from "./commentCell";
import { EditorHints } from "./editorHints";
import { RowGrid } from "./grid";
import { openImport, takeDroppedFiles } from "./importEntry";
import { ShortcutsDialog } from "./ShortcutsDialog";
import { SymbolPalette } from "./SymbolPalette";
import { sameCell, uiState, type CellColumn } from "./uiState";

export interface EditorAreaProps {
  host: HostAdapter;
  announce: Announce;
  /** Opens a panel of the dock by its id, for the hints of an empty document. */
  showPanel?: (id: string) => void;
  /** Whether this build has the panel of that id. */
  hasPanel?: (id: string) => boolean;
}

const CELL_ATTRS: [string, CellColumn][] = [
  ["data-comment-cell", "comment"],
  ["data-type-cell", "type"],
  ["data-content-cell", "content"],
  ["data-braille-cell", "braille"],
];

function isTypingText(e: KeyboardEvent): boolean {
  return uiState.editingCell.peek() && (e.target as HTMLElement | null)?.tagName === "TEXTAREA";
}

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "tel", "email", "password", "number"]);

/** A text field that can be typed into, which keeps its own editing keys (its undo among them). */
function isWritableText(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return !target.readOnly && !target.disabled;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type) && !target.readOnly && !target.disabled;
  return target instanceof HTMLElement && target.isContentEditable;
}

function isInField(e: KeyboardEvent): boolean {
  const tag = (e.target as HTMLElement | null)?.tagName;
  return tag === "INPUT" || tag === "SELECT";
}

export function EditorArea({ host, announce, showPanel, hasPanel }: EditorAreaProps) {
  const root = useRef<HTMLDivElement>(null);
  const ctx = useRef({ host, announce });
  ctx.current = { host, announce };

  useEffect(() => uiState.followBook(bookStore), []);

  // A book or document put in place takes the focused row away with the rows
  // shown before (New, Open, a deleted document): the focus goes on to a row of
  // the new one, where typing lands, unless it is somewhere else on the page.
  useEffect(() => {
    let first = true;
    let frame = 0;
    const stop = effect(() => {
      void bookStore.viewSwitches.value;
      if (first) {
        first = false;
        return;
      }
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (focusIsLost()) focusEditor();
      });
    });
    return () => {
      stop();
      cancelAnimationFrame(frame);
    };
  }, []);

  useEffect(() => {
    focusEditor();
    // The restored book replaces the rows shown at first, and with them the focused one.
    let live = true;
    void bookStore.ready.then(() =>
      requestAnimationFrame(() => {
        if (live && !root.current?.contains(document.activeElement)) focusEditor();
      }),
    );
    // Focus sent to the pane that holds the editor (the skip link, Enter in the
    // documents tree) goes on to a row, where typing lands.
    const onPaneFocus = (e: FocusEvent) => {
      const target = e.target;
      const area = root.current;
      if (!area || !(target instanceof HTMLElement) || target === area || !target.contains(area)) return;
      if (target === document.body || target === document.documentElement) return;
      focusEditor();
    };
    document.addEventListener("focusin", onPaneFocus);
    return () => {
      live = false;
      document.removeEventListener("focusin", onPaneFocus);
    };
  }, []);

  // Window keys: file commands, undo and redo, and help, wherever the focus is.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => runKey("window", e, { typing: isWritableText(e.target), field: isInField(e) }, ctx.current);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onKeyDown = (e: KeyboardEvent) => runKey("editor", e, { typing: isTypingText(e), field: isInField(e) }, { host, announce });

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
    takeDroppedFiles(images, pdf);
  };

  // The pop-ups sit beside the editor area: it holds nothing that shows outside its own box.
  return (
    <>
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
        <EditorHints announce={announce} showPanel={showPanel} hasPanel={hasPanel} />
      </div>
      {uiState.helpOpen.value && <ShortcutsDialog onClose={() => (uiState.helpOpen.value = false)} />}
      <OpenCommentDialog />
      {uiState.paletteQuery.value !== null && (
        <SymbolPalette
          key={uiState.paletteQuery.value}
          initialQuery={uiState.paletteQuery.value}
          announce={announce}
          onClose={() => uiState.closePalette()}
        />
      )}
    </>
  );
}
