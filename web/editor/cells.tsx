// The type cell, the braille cell and the comment button of a grid line.
import { useComputed } from "@preact/signals";
import { useEffect, useRef, useState } from "preact/hooks";
import { bookStore, rowSelection } from "../book";
import { BLANK_CELL, ModuleRegistry, rowTypeDisplayName, UNKNOWN_CELL } from "../braille";
import { formatMessage } from "../i18n";
import { escapeHtml } from "../output";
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
import { rememberedBraille, shownBraille } from "./rowBraille";
import { pickCandidate, typeCandidates, typeForQuery } from "./typeCandidates";
import { uiState, type CellColumn } from "./uiState";

export type CellDisplay = "editing" | "selected" | "row-selected" | "idle";

/** The display state of one cell, recomputed only when it changes for this cell. */
export function useCellDisplay(rowId: string, col: CellColumn): CellDisplay {
  return useComputed<CellDisplay>(() => {
    const editing = uiState.editingCellRef.value;
    if (col !== "braille" && editing && editing.id === rowId && editing.col === col) return "editing";
    const active = uiState.activeCell.value;
    if (active && active.id === rowId && active.col === col) return "selected";
    if (rowSelection.selectedIds.value.has(rowId)) return "row-selected";
    return "idle";
  }).value;
}

export function displayClass(base: string, state: CellDisplay): string {
  return state === "idle" ? base : `${base} ${base}--${state}`;
}

export function shownTypeName(type: string): string {
  if (type === "text" || !ModuleRegistry.has(type)) return "";
  return rowTypeDisplayName(type);
}

function setRowType(rowId: string, trailing: boolean, type: string): void {
  if (trailing) bookStore.setTrailingRowType(type);
  else bookStore.updateItemType(rowId, type);
}

const later = (fn: () => void) => setTimeout(fn, 0);

export function TypeCell({ rowId, type, trailing }: { rowId: string; type: string; trailing: boolean }) {
  const display = useCellDisplay(rowId, "type");
  const editing = display === "editing";
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const handled = useRef(false);
  const input = useRef<HTMLInputElement>(null);
  const root = useRef<HTMLDivElement>(null);
  const cell = { id: rowId, col: "type" as const };
  const name = shownTypeName(type);
  const candidates = editing ? typeCandidates(query, open) : [];

  const begin = (ch: string | null) => {
    uiState.setActiveCell(cell);
    uiState.setEditing(cell);
    setOpen(true);
    setHighlight(0);
    setQuery(ch ?? name);
    later(() => {
      const el = input.current;
      if (!el) return;
      el.focus();
      if (ch === null) el.select();
      else el.setSelectionRange(el.value.length, el.value.length);
    });
  };

  const end = () => {
    setOpen(false);
    uiState.endEditing(cell);
  };

  const pick = () => {
    handled.current = true;
    const chosen = pickCandidate(candidates, highlight);
    if (chosen) setRowType(rowId, trailing, chosen);
    end();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (editing) {
      const stop = () => {
        e.preventDefault();
        e.stopPropagation();
      };
      switch (e.key) {
        case "Escape":
          stop();
          handled.current = true;
          end();
          later(() => focusCell(rowId, "type"));
          return;
        case "Enter":
          stop();
          pick();
          startEditingRow(rowId);
          return;
        case "Tab":
          stop();
          pick();
          if (e.shiftKey) focusPreviousCell(rowId, "type");
          else startEditingRow(rowId);
          return;
        case "ArrowDown":
          stop();
          if (open) setHighlight((h) => Math.min(h + 1, Math.max(0, candidates.length - 1)));
          else {
            pick();
            focusNextRow(rowId, "type");
          }
          return;
        case "ArrowUp":
          stop();
          if (open) setHighlight((h) => Math.max(h - 1, 0));
          else {
            pick();
            focusPreviousRow(rowId, "type");
          }
          return;
      }
      return;
    }
    const move = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    if (e.key === "ArrowDown" || e.key === "Enter") move(() => focusNextRow(rowId, "type"));
    else if (e.key === "ArrowUp") move(() => focusPreviousRow(rowId, "type"));
    else if (e.key === "ArrowRight") move(() => focusNextColumn(rowId, "type"));
    else if (e.key === "ArrowLeft") e.preventDefault();
    else if (e.key === "Tab") move(() => (e.shiftKey ? focusPreviousCell(rowId, "type") : focusNextCell(rowId, "type")));
    else if (e.key === "F2") move(() => begin(null));
    else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) move(() => begin(e.key));
  };

  const onFocusOut = (e: FocusEvent) => {
    if (!editing) return;
    const next = e.relatedTarget as Node | null;
    if (next && root.current?.contains(next)) return;
    if (handled.current) return;
    handled.current = true;
    const chosen = typeForQuery(query, highlight);
    if (chosen) setRowType(rowId, trailing, chosen);
    end();
  };

  useEffect(() => {
    if (!editing) setOpen(false);
  }, [editing]);

  return (
    <div
      ref={root}
      class={displayClass("type-cell", display)}
      data-type-cell={rowId}
      data-item-type={type}
      tabIndex={-1}
      // Named by the type, "Text" too: moving along the type column speaks each row's type.
      aria-label={rowTypeDisplayName(type)}
      aria-haspopup="listbox"
      aria-expanded={editing && open}
      onKeyDown={onKeyDown}
      onDblClick={() => !editing && begin(null)}
      onClick={(e) => {
        if (editing) return;
        rowSelection.clear();
        (e.currentTarget as HTMLElement).focus();
      }}
      onFocusOut={onFocusOut}
    >
      <input
        ref={input}
        class={name === "" && !editing ? "type-cell__input type-cell__input--empty" : "type-cell__input"}
        aria-label={formatMessage("editor.rowType", "Row type")}
        spellcheck={false}
        autocomplete="off"
        tabIndex={-1}
        readOnly={!editing}
        value={editing ? query : name}
        onInput={(e) => {
          setOpen(true);
          setQuery((e.currentTarget as HTMLInputElement).value);
          setHighlight(0);
          handled.current = false;
        }}
      />
      {editing && open && (
        <ul class="type-dropdown" role="listbox" onMouseDown={(e) => e.preventDefault()}>
          {candidates.length === 0 ? (
            <li class="type-cell__option type-cell__option--empty">{formatMessage("editor.noMatches", "No matches")}</li>
          ) : (
            candidates.map((m, i) => (
              <li
                key={m.type}
                role="option"
                aria-selected={i === highlight}
                class={i === highlight ? "type-cell__option type-cell__option--highlighted" : "type-cell__option"}
                onMouseEnter={() => setHighlight(i)}
                onClick={() => {
                  handled.current = true;
                  setRowType(rowId, trailing, m.type);
                  end();
                  startEditingRow(rowId);
                }}
              >
                {m.name}
              </li>
            ))
          )}
        </ul>
      )}
    </div>
  );
}

/**
 * Braille has no spaces: its words end at blank cells, which the page takes for
 * letters. A line may break after them (and inside a word only when the word
 * alone is wider than the cell), as the text beside it breaks at spaces.
 */
const BREAK = Symbol("break");
/** An untranslatable character, shown as a marked "?". */
const MARK = Symbol("mark");
const PIECE = new RegExp(`${BLANK_CELL}+(?=[^${BLANK_CELL}])|${UNKNOWN_CELL}`, "g");

/** A braille text as runs of cells, breaks and marks: the full cell and the light row's markup draw the same pieces. */
function braillePieces(text: string): (string | typeof BREAK | typeof MARK)[] {
  const out: (string | typeof BREAK | typeof MARK)[] = [];
  let from = 0;
  for (const match of text.matchAll(PIECE)) {
    const unknown = match[0] === UNKNOWN_CELL;
    const end = unknown ? match.index : match.index + match[0].length;
    if (end > from) out.push(text.slice(from, end));
    out.push(unknown ? MARK : BREAK);
    from = match.index + match[0].length;
  }
  if (from < text.length) out.push(text.slice(from));
  return out;
}

const markTitle = () => formatMessage("editor.untranslatableChar", "Untranslatable character");

/** What a braille cell shows: the text, each untranslatable character as a marked "?", and its label. */
export function brailleContent(type: string, data: string) {
  const pieces = braillePieces(shownBraille(type, data));
  return {
    label: brailleLabel(pieces.filter((p) => p === MARK).length),
    children: pieces.map((piece) =>
      piece === BREAK ? (
        <wbr />
      ) : piece === MARK ? (
        <span class="braille-cell__unknown" title={markTitle()}>
          ?
        </span>
      ) : (
        piece
      ),
    ),
  };
}

function brailleLabel(unknown: number): string {
  return unknown === 0 ? "Braille output" : `Braille output, ${unknown} untranslatable character(s)`;
}

/** The braille cell's text as markup, and its label, for rows drawn as plain markup and drawn again and again. */
export function brailleHtml(type: string, data: string): { label: string; html: string } {
  const pieces = braillePieces(rememberedBraille(type, data));
  const mark = `<span class="braille-cell__unknown" title="${escapeHtml(markTitle())}">?</span>`;
  return {
    label: brailleLabel(pieces.filter((p) => p === MARK).length),
    html: pieces.map((piece) => (piece === BREAK ? "<wbr>" : piece === MARK ? mark : escapeHtml(piece))).join(""),
  };
}

/** The comment button's look and names, for a row with this comment. */
export function commentButtonLook(comment: string | undefined) {
  const has = comment !== undefined && comment !== "";
  return {
    class: has ? "comment-circle comment-circle--active" : "comment-circle",
    "aria-label": has ? "Edit comment" : "Add comment",
    title: has ? comment : "Add comment",
  };
}

export function BrailleCell({ rowId, type, data }: { rowId: string; type: string; data: string }) {
  const display = useCellDisplay(rowId, "braille");
  const content = brailleContent(type, data);
  const onKeyDown = (e: KeyboardEvent) => {
    const go = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    if (e.key === "ArrowLeft") go(() => focusPreviousColumn(rowId, "braille"));
    else if (e.key === "ArrowDown" || e.key === "Enter") go(() => focusNextRow(rowId, "braille"));
    else if (e.key === "ArrowUp") go(() => focusPreviousRow(rowId, "braille"));
    else if (e.key === "Tab") go(() => (e.shiftKey ? focusPreviousCell(rowId, "braille") : focusNextCell(rowId, "braille")));
    else if ((e.ctrlKey || e.metaKey) && (e.key === "v" || e.key === "x")) e.preventDefault();
  };
  return (
    <div
      class={displayClass("braille-cell", display)}
      data-braille-cell={rowId}
      lang="und-Brai"
      tabIndex={-1}
      aria-label={content.label}
      onKeyDown={onKeyDown}
      onClick={(e) => {
        uiState.setActiveCell({ id: rowId, col: "braille" });
        rowSelection.clear();
        (e.currentTarget as HTMLElement).focus();
      }}
    >
      {content.children}
    </div>
  );
}

export function CommentButton({ rowId, comment }: { rowId: string; comment: string | undefined }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" {...commentButtonLook(comment)} onClick={() => setOpen(true)} />
      {open && <CommentDialog rowId={rowId} comment={comment ?? ""} onClose={() => setOpen(false)} />}
    </>
  );
}

function CommentDialog({ rowId, comment, onClose }: { rowId: string; comment: string; onClose: () => void }) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const el = dialog.current;
    if (el && typeof el.showModal === "function" && !el.open) el.showModal();
    el?.querySelector("textarea")?.focus();
  }, []);
  const write = (text: string) => {
    bookStore.updateItemComment(rowId, text);
    // An empty comment is no comment: the row loses the field (the autosave runs later and sees that).
    if (text === "") {
      const row = bookStore.activeNode.items.find((r) => r.id === rowId);
      if (row) delete row.comment;
    }
  };
  return (
    <dialog
      ref={dialog}
      class="comment-dialog"
      onKeyDown={(e) => e.stopPropagation()}
      onClose={onClose}
      onCancel={onClose}
      onClick={(e) => {
        const el = dialog.current;
        if (el && e.target === el) {
          const box = el.getBoundingClientRect();
          const inside = e.clientX >= box.left && e.clientX <= box.right && e.clientY >= box.top && e.clientY <= box.bottom;
          if (!inside || box.width === 0) onClose();
        }
      }}
    >
      <label>
        {formatMessage("editor.comment", "Comment")}
        <textarea
          rows={4}
          placeholder={formatMessage("editor.commentPlaceholder", "Visible only in the editor…")}
          value={comment}
          onInput={(e) => write((e.currentTarget as HTMLTextAreaElement).value)}
        />
      </label>
      <div class="comment-dialog__actions">
        {comment !== "" && (
          <button
            type="button"
            class="comment-dialog__delete"
            onClick={() => {
              write("");
              onClose();
            }}
          >
            {formatMessage("common.remove", "Remove")}
          </button>
        )}
        <button type="button" class="comment-dialog__save" onClick={onClose}>
          {formatMessage("common.close", "Close")}
        </button>
      </div>
    </dialog>
  );
}
