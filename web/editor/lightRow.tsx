// A row nobody works in: the cells of a full row as plain markup, as few
// elements as give the same look. A block of them is built as the view
// scrolls, so each element saved is time saved in those frames.
// It becomes a full row when the focus, an edit or the pointer comes to it.
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import { dataToTokens } from "../book";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { formatMessage } from "../i18n";
import { escapeHtml } from "../output";
import { brailleHtml } from "./brailleCell";
import { commentButtonLook } from "./commentCell";
import { shownTypeName } from "./typeCell";
import { PageStartMarker } from "./editorRow";
import { sameLines, type Line } from "./gridLines";
import { controlChipHtml } from "./TokenTextEditor";

/** The row's text as the token editor shows it, as markup: characters, controls as chips. */
function tokensHtml(data: string): string {
  let html = "";
  let run = "";
  dataToTokens(data).forEach((t, i) => {
    if (t.type !== "control") {
      run += t.character;
      return;
    }
    html += escapeHtml(run) + controlChipHtml(t.control, i);
    run = "";
  });
  return html + escapeHtml(run);
}

/**
 * A light row's cells as markup: the page parses a row of them much faster
 * than it builds one element at a time. The handle's glyph comes from the
 * stylesheet, the cells' frames from the cells' own padding.
 */
function lightCellsHtml(l: Line, showBraille: boolean, preview: boolean): string {
  const id = escapeHtml(l.id);
  const type = escapeHtml(l.type);
  const comment = commentButtonLook(l.comment);
  const typeName = shownTypeName(l.type);
  let html =
    `<td class="editor-row__cell editor-row__cell--handle" role="gridcell" aria-label="${escapeHtml(formatMessage("editor.handleLabel", "Click to select row, drag to reorder"))}"></td>` +
    `<td class="editor-row__cell editor-row__cell--comment" role="gridcell"><button type="button" tabindex="-1" class="${comment.class}" data-comment-cell="${id}" aria-label="${escapeHtml(comment["aria-label"])}" title="${escapeHtml(comment.title)}"></button></td>` +
    `<td class="editor-row__cell editor-row__cell--type light-cell" role="gridcell" data-type-cell="${id}" data-item-type="${type}" tabindex="-1" aria-label="${escapeHtml(rowTypeDisplayName(l.type))}">` +
    (typeName ? `<div class="type-cell__text">${escapeHtml(typeName)}</div>` : "") +
    `</td><td class="editor-row__cell editor-row__cell--content light-cell" role="gridcell" data-content-cell="${id}" data-item-type="${type}" tabindex="-1">` +
    `<div class="te te--readonly te__view">${tokensHtml(l.data)}</div>` +
    (preview ? `<div class="preview-cell" aria-label="${escapeHtml(formatMessage("editor.preview", "Preview"))}"></div>` : "") +
    "</td>";
  if (showBraille) {
    const braille = brailleHtml(l.type, l.data);
    html +=
      `<td class="editor-row__cell editor-row__cell--braille light-cell braille-text" role="gridcell" data-braille-cell="${id}" lang="und-Brai" tabindex="-1" aria-label="${escapeHtml(braille.label)}">` +
      `${braille.html}</td>`;
  }
  return html;
}

interface LightRowProps {
  line: Line;
  selected: boolean;
  showBraille: boolean;
  /** Kept, hidden, in a near block until the view rests: it was near since. */
  held: boolean;
}

export const LightRow = memo(
  function LightRow({ line: l, selected, showBraille, held }: LightRowProps) {
    const row = useRef<HTMLTableRowElement>(null);
    const preview = ModuleRegistry.has(l.type) && !!ModuleRegistry.get(l.type).hasCustomPreview;
    const html = lightCellsHtml(l, showBraille, preview);
    // A custom preview is drawn by its module into the cell's preview box, each time the cells are made anew.
    useLayoutEffect(() => {
      const target = preview ? row.current?.querySelector<HTMLElement>(".preview-cell") : null;
      if (target) ModuleRegistry.get(l.type).drawPreview(l.data, target);
    }, [html]);
    return (
      <>
        {l.mark !== undefined && !held && <PageStartMarker page={l.mark} />}
        <tr
          ref={row}
          class={`editor-row${selected ? " editor-row--selected" : ""}${held ? " editor-row--held" : ""}`}
          role="row"
          aria-selected={selected}
          data-light-row={l.id}
          dangerouslySetInnerHTML={{ __html: html }}
        />
      </>
    );
  },
  (a: LightRowProps, b: LightRowProps) =>
    a.selected === b.selected && a.showBraille === b.showBraille && a.held === b.held && sameLines([a.line], [b.line]),
);
