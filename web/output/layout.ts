// Page geometry and the shapes pagination produces.
import type { PageLayout } from "../book";

/** Horizontal distance from one cell to the next. */
export const CELL_PITCH_MM = 6;
/** Vertical distance from one braille line to the next. */
export const LINE_PITCH_MM = 10;

const PAGE_SIZES_MM: Record<string, { width: number; height: number }> = {
  A4: { width: 210, height: 297 },
  A5: { width: 148.5, height: 210 },
  Letter: { width: 215.9, height: 279.4 },
};

/** Width and height in millimetres; an unknown size counts as A4. */
export function pageSizeMm(pageSize: string, orientation: string): { width: number; height: number } {
  // Own keys only: a name like "constructor" must not reach the object's prototype.
  const size = Object.hasOwn(PAGE_SIZES_MM, pageSize) ? PAGE_SIZES_MM[pageSize] : PAGE_SIZES_MM.A4;
  return orientation === "landscape" ? { width: size.height, height: size.width } : { ...size };
}

export interface BrailleLine {
  /** One code point each: normally cells, passed-through characters take a cell's width. */
  chars: string[];
}

export interface PageBlock {
  itemType: string;
  itemId: string;
  headingLevel?: 1 | 2 | 3;
  lines: BrailleLine[];
}

export interface BraillePage {
  blocks: PageBlock[];
  footer?: string;
}

export interface PaginationResult {
  pages: BraillePage[];
  charsPerLine: number;
  linesPerPage: number;
}

/** Cells per line and body lines for a layout. */
export function layoutGrid(layout: PageLayout, hasNotes: boolean): { charsPerLine: number; bodyLines: number } {
  const { width, height } = pageSizeMm(layout.pageSize, layout.orientation);
  const [top, right, bottom, left] = layout.margins;
  const capacity = Math.max(1, Math.floor((width - left - right) / CELL_PITCH_MM));
  const max = layout.maxCharsPerLine;
  // A negative limit (only from a foreign book file) counts like 0.
  const charsPerLine = !max || max <= 0 || !Number.isFinite(max) ? capacity : Math.max(1, Math.min(Math.floor(max), capacity));
  const bodyLines = Math.max(1, Math.floor((height - top - bottom) / LINE_PITCH_MM)) - (hasNotes ? 1 : 0);
  return { charsPerLine, bodyLines };
}
