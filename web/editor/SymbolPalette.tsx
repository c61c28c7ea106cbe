// The searchable pop-up of symbols and braille controls.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { formatMessage } from "../i18n";
import type { Announce } from "../host";
import { paletteList, pushRecent, readRecent, storeRecent, type PaletteEntry } from "./symbols";
import { uiState } from "./uiState";

export interface SymbolPaletteProps {
  onClose(): void;
  announce: Announce;
  initialQuery?: string;
}

export function SymbolPalette({ onClose, announce, initialQuery = "" }: SymbolPaletteProps) {
  const [query, setQuery] = useState(initialQuery);
  const [highlight, setHighlight] = useState(0);
  const recent = useMemo(() => readRecent(), []);
  const list = useMemo(() => paletteList(query, recent), [query, recent]);
  const input = useRef<HTMLInputElement>(null);
  const listEl = useRef<HTMLUListElement>(null);

  useEffect(() => input.current?.focus(), []);
  useLayoutEffect(() => {
    listEl.current?.querySelector(".palette__item--active")?.scrollIntoView?.({ block: "nearest" });
  }, [highlight, list]);

  const insert = (entry: PaletteEntry) => {
    onClose();
    const api = uiState.editorAPI.peek();
    if (!api) {
      announce(formatMessage("palette.selectRowFirst", "Select a row first"));
      return;
    }
    api.insertToken(entry.token);
    storeRecent(pushRecent(readRecent(), entry.id));
    announce(formatMessage("palette.inserted", "Inserted {name}", { name: entry.title }));
  };

  const onKeyDown = (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setHighlight((h) => Math.min(h + 1, Math.max(0, list.length - 1)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      const entry = list[highlight];
      if (entry) insert(entry);
    } else if (e.key === "Escape") {
      e.preventDefault();
      onClose();
    }
  };

  return (
    <div
      class="palette__backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div class="palette" role="dialog" aria-label={formatMessage("palette.title", "Insert symbol")} onKeyDown={onKeyDown}>
        <input
          ref={input}
          class="palette__input"
          value={query}
          placeholder={formatMessage("palette.searchPlaceholder", "Search symbols and Braille controls…")}
          aria-label={formatMessage("palette.search", "Search")}
          aria-controls="palette-list"
          onInput={(e) => {
            setQuery((e.currentTarget as HTMLInputElement).value);
            setHighlight(0);
          }}
        />
        <ul id="palette-list" class="palette__list" role="listbox" ref={listEl}>
          {list.length === 0 ? (
            <li class="palette__empty">{formatMessage("editor.noMatches", "No matches")}</li>
          ) : (
            list.map((entry, i) => (
              <li
                key={entry.id}
                role="option"
                aria-selected={i === highlight}
                class={i === highlight ? "palette__item palette__item--active" : "palette__item"}
                onMouseEnter={() => setHighlight(i)}
                onMouseDown={(e) => {
                  e.preventDefault();
                  insert(entry);
                }}
              >
                <span class={entry.isControl ? "palette__glyph palette__glyph--ctrl" : "palette__glyph"}>{entry.label}</span>
                <span class="palette__title">{entry.title}</span>
              </li>
            ))
          )}
        </ul>
        <div class="palette__hint">{formatMessage("palette.hint", "↑↓ choose · Enter insert · Esc close")}</div>
      </div>
    </div>
  );
}
