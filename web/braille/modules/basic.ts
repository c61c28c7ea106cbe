import { cellFromDots, type Translator } from "../types";
import { decodedText, literalText } from "./decode";
import {
  drawHeadingPreview,
  drawHrPreview,
  drawLatexPreview,
  drawPageBreakPreview,
  drawRawPreview,
  drawSourceNotePreview,
  drawTextPreview,
} from "./previews";
import type { RowModule } from "./types";

/** Dots 6, then dots 1-2-3: the LaTeX row's opening sign. */
const LATEX_SIGN = cellFromDots("6") + cellFromDots("123");
const RULE_CELL = cellFromDots("36");
const DEFAULT_RULE_LENGTH = 40;

/** Braille typed directly. */
export const RawModule: RowModule = Object.freeze({
  type: "raw",
  displayName: "Raw Braille",
  getBraille: (data: string) => literalText(data),
  drawPreview: drawRawPreview,
});

export const TextModule: RowModule = Object.freeze({
  type: "text",
  displayName: "Text",
  getBraille: (data: string, translator: Translator) => translator.translate(decodedText(data)),
  drawPreview: (data: string, element: HTMLElement) => drawTextPreview(data, element, "preview-text"),
});

/** The LaTeX source stays print characters behind its sign; BRF passes them through. */
export const LatexModule: RowModule = Object.freeze({
  type: "latex",
  displayName: "LaTeX",
  getBraille: (data: string) => LATEX_SIGN + literalText(data),
  drawPreview: drawLatexPreview,
});

export const HorizontalRuleModule: RowModule = Object.freeze({
  type: "hr",
  displayName: "Horizontal Rule",
  hasCustomPreview: true,
  getBraille: (_data: string, _translator: Translator, lineLength?: number) =>
    RULE_CELL.repeat(Math.max(0, Math.floor(lineLength ?? DEFAULT_RULE_LENGTH))),
  drawPreview: drawHrPreview,
});

export const PageBreakModule: RowModule = Object.freeze({
  type: "page-break",
  displayName: "Page Break",
  hasCustomPreview: true,
  getBraille: () => "\f",
  drawPreview: drawPageBreakPreview,
});

/** Headings translate exactly as text rows do; only the preview differs. */
function createHeadingModule(level: 1 | 2 | 3): RowModule {
  return Object.freeze({
    type: `heading${level}`,
    displayName: `Heading ${level}`,
    getBraille: (data: string, translator: Translator) => translator.translate(decodedText(data)),
    drawPreview: (data: string, element: HTMLElement) => drawHeadingPreview(level, data, element),
  });
}

export const heading1Module = createHeadingModule(1);
export const heading2Module = createHeadingModule(2);
export const heading3Module = createHeadingModule(3);

/** No braille of its own: the paginator prints a page's last source note as its footer. */
export const SourceNoteModule: RowModule = Object.freeze({
  type: "source-note",
  displayName: "Source Note",
  getBraille: () => "",
  drawPreview: drawSourceNotePreview,
});
