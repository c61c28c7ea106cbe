// Where the Pages panel puts each page in its scrolling list, and which pages
// are near enough to the view to be drawn.
import type { PageDrawContext } from "../output";

/** Room beside the pages for their numbers. */
const PAGES_GUTTER = 30;
/** Space above the first page, below the last and on each side. */
export const PAGES_PADDING = 8;
/** Vertical gap between two pages. */
const PAGES_GAP = 12;
/** Pages drawn beyond each end of the visible range. */
const PAGES_OVERSCAN = 2;
/** After a user scroll, how long the list does not follow the editor (ms). */
export const PAGES_FOLLOW_DELAY = 2000;

const MIN_PAGE_WIDTH = 24;

/** Page height over page width; √2 before the first pagination. */
export function pageAspect(ctx: PageDrawContext | null | undefined): number {
  return ctx ? ctx.pageHeightMm / ctx.pageWidthMm : Math.SQRT2;
}

export interface PagesGeometry {
  pageWidth: number;
  pageHeight: number;
  /** Distance from one page's top to the next one's. */
  pitch: number;
  /** Height of the whole scrolling canvas. */
  canvasHeight: number;
}

export function pagesGeometry(listWidth: number, aspect: number, pageCount: number): PagesGeometry {
  const pageWidth = Math.max(MIN_PAGE_WIDTH, listWidth - PAGES_GUTTER - 2 * PAGES_PADDING);
  const pageHeight = Math.round(pageWidth * aspect);
  const pitch = pageHeight + PAGES_GAP;
  const canvasHeight = 2 * PAGES_PADDING + pageCount * pitch - (pageCount > 0 ? PAGES_GAP : 0);
  return { pageWidth, pageHeight, pitch, canvasHeight };
}

/** Top of page `index` (from 0) in the canvas. */
export function pageTop(index: number, pitch: number): number {
  return PAGES_PADDING + index * pitch;
}

export interface PageRange {
  first: number;
  last: number;
}

/** The pages drawn that reach into the view (without the overscan), or null without pages. */
export function visibleRange(scrollTop: number, listHeight: number, pitch: number, pageCount: number): PageRange | null {
  if (pageCount === 0) return null;
  const step = Math.max(1, pitch);
  // Page i spans from PAGES_PADDING + i × pitch down to PAGES_GAP short of the next page's top.
  const first = Math.max(0, Math.floor((scrollTop - PAGES_PADDING + PAGES_GAP) / step));
  const last = Math.min(pageCount - 1, Math.ceil((scrollTop + listHeight - PAGES_PADDING) / step) - 1);
  return { first: Math.min(first, Math.max(0, last)), last: Math.max(0, last) };
}

/** How many pages are drawn: the most a list of this height can show at once, and the overscan at each end. */
export function slotCount(listHeight: number, pitch: number): number {
  return Math.ceil(listHeight / Math.max(1, pitch)) + 1 + 2 * PAGES_OVERSCAN;
}

/**
 * First and last page to draw for a scroll position, or null without pages: the pages
 * in view with at least PAGES_OVERSCAN beyond each end, always slotCount of them
 * (fewer only in a shorter book). As the window keeps its size, the page coming into
 * it takes the slot number, modulo slotCount, of the page leaving it.
 */
export function drawnRange(scrollTop: number, listHeight: number, pitch: number, pageCount: number): PageRange | null {
  const visible = visibleRange(scrollTop, listHeight, pitch, pageCount);
  if (!visible) return null;
  const size = slotCount(listHeight, pitch);
  const first = Math.max(0, Math.min(visible.first - PAGES_OVERSCAN, pageCount - size));
  return { first, last: Math.min(pageCount - 1, first + size - 1) };
}

export function sameRange(a: PageRange | null, b: PageRange | null): boolean {
  return a === b || (a !== null && b !== null && a.first === b.first && a.last === b.last);
}

/** The scroll position that centres a page, or null when the page is wholly visible already. */
export function scrollToReveal(index: number, geometry: PagesGeometry, scrollTop: number, listHeight: number): number | null {
  const top = pageTop(index, geometry.pitch);
  if (top >= scrollTop && top + geometry.pageHeight <= scrollTop + listHeight) return null;
  return Math.max(0, top - (listHeight - geometry.pageHeight) / 2);
}

/** How many pages PageUp and PageDown move: the whole slots that fit the list, at least one. */
export function pageStep(listHeight: number, pitch: number): number {
  return Math.max(1, Math.floor(listHeight / pitch));
}
