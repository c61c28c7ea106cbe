// Drawing a PDF page onto a canvas, shared by the page's thread and the
// thumbnail worker so that both draw the same pixels.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { canvasToBlob, context2d, createCanvas, type AnyCanvas } from "./images";

export const PDF_THUMB_DPI = 24;
export const PDF_THUMB_QUALITY = 0.6;

export async function drawPdfPage(doc: PDFDocumentProxy, pageNumber: number, dpi: number): Promise<AnyCanvas> {
  const page = await doc.getPage(pageNumber);
  try {
    const viewport = page.getViewport({ scale: dpi / 72 });
    const canvas = createCanvas(Math.ceil(viewport.width), Math.ceil(viewport.height));
    const canvasContext = context2d(canvas) as CanvasRenderingContext2D;
    await page.render({ canvasContext, viewport }).promise;
    return canvas;
  } finally {
    // The page's fonts and images are not needed until it is drawn again.
    page.cleanup();
  }
}

/** A page drawn at thumbnail size as a small JPEG, as a data URL. */
export async function thumbnailUrl(canvas: AnyCanvas): Promise<string> {
  const blob = await canvasToBlob(canvas, "image/jpeg", PDF_THUMB_QUALITY);
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}
