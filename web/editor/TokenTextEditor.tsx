// Edits a row's tokens through an invisible text area laid over a rendering of
// the tokens in which controls are chips.
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { Token } from "../book";
import { controlDefinition } from "../braille";
import { formatDescriptor } from "../i18n";
import { escapeHtml } from "../output";
import { runKey, type EditedRow } from "./actions";
import {
  applyMirrorEdit,
  CONTROL_PLACEHOLDER,
  insertControlAt,
  mirrorText,
  normalisePastedText,
  tokenIndexAt,
  tokenOffset,
  tokensToClipboardText,
} from "./tokenMirror";
import type { EditorAPI, ExitReason } from "./uiState";

export type BeginHow = "type" | "key" | "click";

export interface TokenTextEditorProps {
  value: Token[];
  readOnly: boolean;
  placeholder?: string;
  ariaLabel?: string;
  onChange(tokens: Token[]): void;
  onBeginEdit(how: BeginHow): void;
  onExitEdit(reason: Exclude<ExitReason, "none">): void;
  onInsertBelow(): void;
  onDeleteRow?: () => void;
  onBlur?: (event: FocusEvent) => void;
  onEditorAPI?: (api: EditorAPI | null) => void;
}

/** How a control shows as a chip: its abbreviation, its name and description, and its category's colour. */
function chipLook(control: string) {
  const def = controlDefinition(control);
  // An id from elsewhere shows as itself.
  if (!def) return { abbr: control, title: control, category: "unknown" };
  return { abbr: def.abbr, title: `${formatDescriptor(def.label)}\n${formatDescriptor(def.description)}`, category: def.category };
}

/** A chip as markup, for rows drawn as plain markup. */
export function controlChipHtml(control: string, pos: number): string {
  const { abbr, title, category } = chipLook(control);
  return `<span class="te-tok te-tok--ctrl te-tok--ctrl--${escapeHtml(category)}" data-pos="${pos}" title="${escapeHtml(title)}">${escapeHtml(abbr)}</span>`;
}

const ControlChip = memo(function ControlChip({ control, pos }: { control: string; pos: number }) {
  const { abbr, title, category } = chipLook(control);
  return (
    <span class={`te-tok te-tok--ctrl te-tok--ctrl--${category}`} data-pos={pos} title={title}>
      {abbr}
    </span>
  );
});

function Overlay({ tokens, placeholder }: { tokens: Token[]; placeholder?: string }) {
  if (tokens.length === 0 && placeholder) return <span class="te__placeholder">{placeholder}</span>;
  return (
    <>
      {tokens.map((t, i) =>
        t.type === "control" ? (
          <ControlChip key={i} control={t.control} pos={i} />
        ) : t.character === "\n" ? (
          <span key={i} class="te-tok te-tok--nl" data-pos={i}>
            {"\n"}
          </span>
        ) : (
          <span key={i} class="te-tok te-tok--char" data-pos={i}>
            {t.character}
          </span>
        ),
      )}
    </>
  );
}

export function TokenTextEditor(props: TokenTextEditorProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  const view = useRef<HTMLDivElement>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  // Tokens and mirror as last given or as made by the latest input.
  const state = useRef<{ given: Token[] | null; tokens: Token[]; mirror: string }>({ given: null, tokens: [], mirror: "" });
  if (state.current.given !== props.value) {
    state.current = { given: props.value, tokens: props.value, mirror: mirrorText(props.value) };
  }

  useLayoutEffect(() => {
    const el = area.current;
    if (el && el.value !== state.current.mirror) el.value = state.current.mirror;
  });

  const commit = (tokens: Token[], mirror: string) => {
    state.current = { given: state.current.given, tokens, mirror };
    propsRef.current.onChange(tokens);
  };

  const applyInput = () => {
    const el = area.current;
    if (!el) return;
    const result = applyMirrorEdit(state.current.tokens, state.current.mirror, el.value);
    if (!result) return;
    if (el.value !== result.mirror) {
      const caret = el.selectionStart;
      el.value = result.mirror;
      el.setSelectionRange(caret, caret);
    }
    commit(result.tokens, result.mirror);
  };

  const insertText = (text: string) => {
    const el = area.current;
    if (!el) return;
    el.setRangeText(text, el.selectionStart, el.selectionEnd, "end");
    applyInput();
  };

  const makeWritable = (how: BeginHow, caretToEnd: boolean) => {
    const el = area.current;
    if (!el) return;
    el.readOnly = false;
    if (caretToEnd) el.setSelectionRange(el.value.length, el.value.length);
    propsRef.current.onBeginEdit(how);
  };

  const apiRef = useRef<EditorAPI | null>(null);
  if (!apiRef.current) {
    apiRef.current = {
      insertToken(token) {
        const el = area.current;
        if (!el) return;
        if (el.readOnly) makeWritable("key", true);
        if (document.activeElement !== el) el.focus();
        if (token.type === "char") {
          insertText(token.character);
          return;
        }
        const tokens = state.current.tokens;
        const i = tokenIndexAt(tokens, el.selectionStart);
        const j = tokenIndexAt(tokens, el.selectionEnd);
        const next = insertControlAt(tokens, i, j, token.control);
        el.setRangeText(CONTROL_PLACEHOLDER, el.selectionStart, el.selectionEnd, "end");
        commit(next, mirrorText(next));
      },
      deleteRange(start, end) {
        const el = area.current;
        if (!el) return;
        const tokens = state.current.tokens;
        el.setRangeText("", tokenOffset(tokens, start), tokenOffset(tokens, end), "start");
        applyInput();
      },
      getCursorPosition() {
        const el = area.current;
        return el ? tokenIndexAt(state.current.tokens, el.selectionStart) : 0;
      },
      setCursorPosition(pos) {
        const el = area.current;
        if (!el) return;
        const o = tokenOffset(state.current.tokens, pos);
        el.setSelectionRange(o, o);
      },
      getSelection() {
        const el = area.current;
        if (!el || el.selectionStart === el.selectionEnd) return null;
        const tokens = state.current.tokens;
        return [tokenIndexAt(tokens, el.selectionStart), tokenIndexAt(tokens, el.selectionEnd)];
      },
      setSelection(start, end) {
        const el = area.current;
        if (!el) return;
        const tokens = state.current.tokens;
        el.setSelectionRange(tokenOffset(tokens, start), tokenOffset(tokens, end));
      },
      getTokens() {
        return state.current.tokens;
      },
      focus(selectAll) {
        const el = area.current;
        if (!el) return;
        el.focus();
        el.setSelectionRange(selectAll ? 0 : el.value.length, el.value.length);
      },
    };
  }

  useEffect(() => {
    propsRef.current.onEditorAPI?.(apiRef.current);
    return () => propsRef.current.onEditorAPI?.(null);
  }, []);

  const caretLine = (): { first: boolean; last: boolean } => {
    const el = area.current;
    const overlay = view.current;
    if (!el || !overlay) return { first: true, last: true };
    const items = overlay.querySelectorAll<HTMLElement>("[data-pos]");
    if (items.length === 0) return { first: true, last: true };
    const at = items[Math.min(tokenIndexAt(state.current.tokens, el.selectionStart), items.length - 1)]!;
    return { first: at.offsetTop <= items[0]!.offsetTop, last: at.offsetTop >= items[items.length - 1]!.offsetTop };
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const el = area.current;
    if (!el) return;
    const p = propsRef.current;
    if (el.readOnly) {
      if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
        makeWritable("type", true);
      } else if (e.key === "F2" && !e.shiftKey) {
        e.preventDefault();
        makeWritable("key", true);
      }
      return;
    }
    // The keys of the actions table heard in a row's text (deleting the row).
    if (p.onDeleteRow && runKey("text", e, { typing: true, field: false }, { deleteRow: p.onDeleteRow } satisfies EditedRow)) {
      e.stopPropagation();
      return;
    }
    const handled = (fn: () => void) => {
      e.preventDefault();
      e.stopPropagation();
      fn();
    };
    switch (e.key) {
      case "Enter":
        if (e.ctrlKey || e.metaKey || e.shiftKey) return;
        handled(() => p.onExitEdit("enter"));
        return;
      case "Tab":
        handled(() => p.onExitEdit(e.shiftKey ? "shift-tab" : "tab"));
        return;
      case "Escape":
        handled(() => p.onExitEdit("escape"));
        return;
      case "ArrowUp":
        if (!e.shiftKey && caretLine().first) handled(() => p.onExitEdit("up"));
        return;
      case "ArrowDown":
        if (!e.shiftKey && caretLine().last) handled(() => p.onExitEdit("down"));
        return;
      case "Insert":
        handled(() => p.onInsertBelow());
        return;
    }
  };

  const copyOut = (e: ClipboardEvent, cut: boolean) => {
    const el = area.current;
    if (!el) return;
    const tokens = state.current.tokens;
    const i = tokenIndexAt(tokens, el.selectionStart);
    const j = tokenIndexAt(tokens, el.selectionEnd);
    if (i === j) return;
    e.preventDefault();
    e.clipboardData?.setData("text/plain", tokensToClipboardText(tokens.slice(i, j)));
    if (cut && !el.readOnly) insertText("");
  };

  const onPaste = (e: ClipboardEvent) => {
    e.preventDefault();
    const el = area.current;
    const text = e.clipboardData?.getData("text/plain");
    if (!el || el.readOnly || !text) return;
    insertText(normalisePastedText(text));
  };

  const onMouseDown = () => {
    const el = area.current;
    if (el && el.readOnly && document.activeElement === el) makeWritable("click", false);
  };

  const onDblClick = () => {
    const el = area.current;
    if (el && el.readOnly) makeWritable("click", false);
  };

  return (
    <div class={`te ${props.readOnly ? "te--readonly" : "te--editing"}`} onMouseDown={onMouseDown} onDblClick={onDblClick}>
      <div class="te__view" aria-hidden="true" ref={view}>
        <Overlay tokens={state.current.tokens} placeholder={props.placeholder} />
      </div>
      <textarea
        ref={area}
        class="te__input"
        rows={1}
        spellcheck={false}
        autocomplete="off"
        autocapitalize="off"
        aria-multiline="true"
        aria-label={props.ariaLabel}
        readOnly={props.readOnly}
        defaultValue={state.current.mirror}
        onInput={applyInput}
        onKeyDown={onKeyDown}
        onCopy={(e) => copyOut(e, false)}
        onCut={(e) => copyOut(e, true)}
        onPaste={onPaste}
        onDrop={(e) => e.preventDefault()}
        onBlur={props.onBlur}
      />
    </div>
  );
}
