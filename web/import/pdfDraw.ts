// Drawing a PDF page onto a canvas, in the PDF reader's worker, at the size it
// is kept at: a page is never drawn larger and then scaled down.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { boundedSize, context2d, createCanvas, type AnyCanvas } from "./images";

export const PDF_THUMB_DPI = 24;
/** Longest side in pixels of a thumbnail in the PDF pages dialog. */
export const PDF_THUMB_SIDE = 300;

/** A page whose size cannot be drawn: none, or not a number. */
export class PageSizeError extends Error {
  constructor() {
    super("The page has no size that can be drawn");
    this.name = "PageSizeError";
  }
}

/** A page that needs more memory than the import allows to draw it. */
export class MemoryLimitError extends Error {
  constructor() {
    super("The page needs more memory than the import allows");
    this.name = "MemoryLimitError";
  }
}

/**
 * Most drawing operations of one page. pdf.js holds them all, and a path of
 * each, until the page is drawn, at two or three kilobytes an operation: a page
 * with more is not drawn. (A page of text takes a few thousand operations, a
 * detailed drawing tens of thousands.)
 */
const MAX_PAGE_OPERATIONS = 250_000;

/** Refuses the page once pdf.js holds more than MAX_PAGE_OPERATIONS of it. */
const withinOperations = (_index: number, list: { fnArray: unknown[] }) => {
  if (list.fnArray.length > MAX_PAGE_OPERATIONS) throw new MemoryLimitError();
  return true;
};

/** A drawn page: at the top left of `canvas`, which may be larger. */
export interface DrawnPage {
  canvas: AnyCanvas;
  width: number;
  height: number;
}

/**
 * The size in pixels of a page of `width` × `height` pixels at the resolution
 * asked for, at most `side` on its longest side, and the factor by which it is
 * drawn smaller than that resolution (1 when it fits).
 */
export function keptPageSize(width: number, height: number, side: number): { width: number; height: number; factor: number } {
  if (!(width > 0 && height > 0 && Number.isFinite(width) && Number.isFinite(height))) throw new PageSizeError();
  const full = { width: Math.max(1, Math.ceil(width)), height: Math.max(1, Math.ceil(height)) };
  const kept = boundedSize(full.width, full.height, side);
  if (kept.width === full.width && kept.height === full.height) return { ...full, factor: 1 };
  return { ...kept, factor: Math.min(kept.width / width, kept.height / height) };
}

/**
 * The page at `dpi`, at most `side` pixels on its longest side, drawn into a
 * canvas that `makeCanvas` makes for that size.
 */
export async function drawPdfPage(
  doc: PDFDocumentProxy,
  pageNumber: number,
  dpi: number,
  side: number,
  makeCanvas: (width: number, height: number) => AnyCanvas = createCanvas,
): Promise<DrawnPage> {
  const page = await doc.getPage(pageNumber);
  try {
    const atDpi = page.getViewport({ scale: dpi / 72 });
    const { width, height, factor } = keptPageSize(atDpi.width, atDpi.height, side);
    const viewport = factor === 1 ? atDpi : page.getViewport({ scale: (dpi / 72) * factor });
    const canvas = makeCanvas(width, height);
    const canvasContext = context2d(canvas) as CanvasRenderingContext2D;
    try {
      await page.render({ canvas: null, canvasContext, viewport, operationsFilter: withinOperations }).promise;
    } catch (failure) {
      canvas.width = 0;
      throw failure;
    }
    return { canvas, width, height };
  } finally {
    // The page's fonts and images are not needed until it is drawn again.
    page.cleanup();
  }
}
