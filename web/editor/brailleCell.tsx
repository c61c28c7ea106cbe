// The braille cell: a row's braille through its module and the active
// translator, with its untranslatable characters marked.
import { rowSelection } from "../book";
import { BLANK_CELL, UNKNOWN_CELL } from "../braille";
import { formatMessage } from "../i18n";
import { escapeHtml } from "../output";
import { displayClass, useCellDisplay } from "./cellDisplay";
import { focusNextCell, focusNextRow, focusPreviousCell, focusPreviousColumn, focusPreviousRow } from "./cellFocus";
import { rememberedBraille, shownBraille } from "./rowBraille";
import { uiState } from "./uiState";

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
function brailleContent(type: string, data: string) {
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
