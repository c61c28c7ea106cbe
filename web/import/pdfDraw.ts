// Drawing a PDF page onto a canvas, in the PDF reader's worker.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { context2d, createCanvas, type AnyCanvas } from "./images";

export const PDF_THUMB_DPI = 24;

/** A drawn page: at the top left of `canvas`, which may be larger. */
export interface DrawnPage {
  canvas: AnyCanvas;
  width: number;
  height: number;
}

/** The page at `dpi`, drawn into a canvas that `makeCanvas` makes for its size. */
export async function drawPdfPage(
  doc: PDFDocumentProxy,
  pageNumber: number,
  dpi: number,
  makeCanvas: (width: number, height: number) => AnyCanvas = createCanvas,
): Promise<DrawnPage> {
  const page = await doc.getPage(pageNumber);
  try {
    const viewport = page.getViewport({ scale: dpi / 72 });
    const [width, height] = [Math.ceil(viewport.width), Math.ceil(viewport.height)];
    const canvas = makeCanvas(width, height);
    const canvasContext = context2d(canvas) as CanvasRenderingContext2D;
    try {
      await page.render({ canvasContext, viewport }).promise;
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
