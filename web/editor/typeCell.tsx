// The type cell: a row's type, shown by name and chosen from a list filtered by typing.
import { useEffect, useRef, useState } from "preact/hooks";
import { bookStore, rowSelection } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { formatMessage } from "../i18n";
import { displayClass, useCellDisplay } from "./cellDisplay";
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
import { pickCandidate, typeCandidates, typeForQuery } from "./typeCandidates";
import { uiState } from "./uiState";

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
    else if (e.key === "ArrowLeft") move(() => focusPreviousColumn(rowId, "type"));
    else if (e.key === "Tab") move(() => (e.shiftKey ? focusPreviousCell(rowId, "type") : focusNextCell(rowId, "type")));
    else if (e.key === "F2" && !e.shiftKey) move(() => begin(null));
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
