// A braille page as drawing operations in millimetres, from its cells alone:
// what the PDF worker draws, with no translator or book of its own. It
// imports nothing of the braille layer, whose settings and tables the worker
// would otherwise load.
import { CELL_PITCH_MM, LINE_PITCH_MM } from "./layout";

export const DOT_SPACING_MM = 2.5;
export const DOT_RADIUS_MM = 0.5;
export const HINT_FONT_MM = 2.5;

/** Centre of each dot (index 1-6) from the centre of dot 1, y downwards. */
export const DOT_OFFSETS_MM: Record<number, { x: number; y: number }> = {
  1: { x: 0, y: 0 },
  2: { x: 0, y: 2.5 },
  3: { x: 0, y: 5 },
  4: { x: 2.5, y: 0 },
  5: { x: 2.5, y: 2.5 },
  6: { x: 2.5, y: 5 },
};

const POINT_MM = 25.4 / 72;
const CROSS_RGB: Rgb = [255, 0, 0];
const RULE_RGB: Rgb = [0, 0, 0];

const HEADING_BAR_STYLES: Record<string, { width: number; rgb: [number, number, number] }> = {
  heading1: { width: 3.5, rgb: [0, 90, 180] },
  heading2: { width: 2.5, rgb: [60, 140, 200] },
  heading3: { width: 1.5, rgb: [120, 180, 220] },
};

export type Rgb = [number, number, number];

/** Receives a page's primitives one by one, in drawing order, without an object each. */
export interface PrimitiveSink {
  cell(x: number, y: number, pattern: number): void;
  hint(x: number, y: number, w: number, h: number, text: string, bold: boolean): void;
  line(x1: number, y1: number, x2: number, y2: number, width: number, rgb: Rgb): void;
  rect(x: number, y: number, w: number, h: number, rgb: Rgb): void;
}

/** Raised dots among 1-6, ascending. */
export function dotNumbers(mask: number): number[] {
  const out: number[] = [];
  for (let d = 1; d <= 6; d++) if (mask & (1 << (d - 1))) out.push(d);
  return out;
}

const BLANK = "\u2800";

// One string per braille cell, shared by every line: most of a book's lines
// are cells, and a fresh string per cell was most of a cold build's garbage.
const CELLS = Array.from({ length: 256 }, (_, i) => String.fromCharCode(0x2800 + i));

/** Puts the code points of a text into `out`, cells as the shared strings; returns their count. */
export function cellsInto(out: string[], text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0x2800 && c <= 0x28ff) out[n++] = CELLS[c - 0x2800];
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) {
        out[n++] = text.slice(i, i + 2);
        i++;
      } else out[n++] = text[i];
    } else out[n++] = text[i];
  }
  return n;
}

/** The dot pattern of a braille cell (bits of dots 1-8), or -1 for any other character. */
export function cellPattern(ch: string): number {
  const code = ch.charCodeAt(0);
  return ch.length === 1 && code >= 0x2800 && code <= 0x28ff ? code - 0x2800 : -1;
}

const NUMBER_SIGN = "\u283C";
const DIGIT_CELLS = "\u281A\u2801\u2803\u2809\u2819\u2811\u280B\u281B\u2813\u280A";

// A few dozen letters, each under thousands of cells of a big book.
const upperCases = new Map<string, string>();

function upperCase(text: string): string {
  let upper = upperCases.get(text);
  if (upper === undefined) {
    upper = text.toUpperCase();
    if (upperCases.size < 1000) upperCases.set(text, upper);
  }
  return upper;
}

function drawCells(out: PrimitiveSink, cells: readonly string[], left: number, y: number, bold: boolean, map: ReadonlyMap<string, string>): void {
  let x = left;
  let numberMode = false;
  for (const ch of cells) {
    if (ch === NUMBER_SIGN) numberMode = true;
    else if (ch === BLANK) numberMode = false;
    const m = cellPattern(ch);
    const mask = m < 0 ? 0 : m & 63;
    if (mask !== 0) out.cell(x, y, mask);
    let text: string | undefined;
    const digit = numberMode && ch !== NUMBER_SIGN ? DIGIT_CELLS.indexOf(ch) : -1;
    if (digit >= 0) text = String(digit);
    else text = map.get(ch);
    if (text !== undefined && text !== "") {
      out.hint(x + 1.25 - 3, y + 6, 6, 3.5, upperCase(text), bold);
    }
    x += CELL_PITCH_MM;
  }
}

/** What drawing needs of a page: its blocks of lines of cells. */
export interface CellPage {
  blocks: readonly { itemType: string; lines: readonly { chars: readonly string[] }[] }[];
}

/** A sheet's size and margins, in millimetres. */
export interface PageGeometry {
  pageWidthMm: number;
  pageHeightMm: number;
  marginsMm: [number, number, number, number];
}

/**
 * A page drawn from cells alone, its footer line already made and the print
 * letters given: the PDF worker draws with no translator of its own.
 */
export function visitPageCells(
  page: CellPage,
  footer: readonly string[] | undefined,
  geometry: PageGeometry,
  hints: ReadonlyMap<string, string>,
  out: PrimitiveSink,
): void {
  const [top, right, bottom, left] = geometry.marginsMm;
  const cx = left / 2;
  const cy = top / 2;
  out.line(cx - 5, cy, cx + 5, cy, POINT_MM, CROSS_RGB);
  out.line(cx, cy - 5, cx, cy + 5, POINT_MM, CROSS_RGB);

  let y = top;
  for (const block of page.blocks) {
    // A row type from a book file may be named like an object member.
    const bar = Object.hasOwn(HEADING_BAR_STYLES, block.itemType) ? HEADING_BAR_STYLES[block.itemType] : undefined;
    if (bar) out.rect(left - (1 + bar.width), y, bar.width, (block.lines.length - 1) * LINE_PITCH_MM + 6, bar.rgb);
    if (block.itemType === "hr") {
      out.line(left, y + 1.5, geometry.pageWidthMm - right, y + 1.5, 0.5 * POINT_MM, RULE_RGB);
      y += 3;
      continue;
    }
    for (const line of block.lines) {
      drawCells(out, line.chars, left, y, bar !== undefined, hints);
      y += LINE_PITCH_MM;
    }
  }
  if (footer !== undefined) drawCells(out, footer, left, geometry.pageHeightMm - bottom - LINE_PITCH_MM, false, hints);
}
