// PDF thumbnails drawn off the page's thread. Drawing a page's text makes the
// web view load the PDF's embedded fonts, 60–90 ms each on the thread that
// draws; here that holds nobody up. pdf.js parses in this thread too (its
// in-thread "fake worker"), with its own copy of the document.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { drawPdfPage, PDF_THUMB_DPI, thumbnailUrl } from "./pdfDraw";
import { PDF_WORKER_URL } from "./pdfWorkerUrl";

export type ThumbRequest =
  | { kind: "open"; doc: number; data: Uint8Array; password: string | null }
  | { kind: "thumb"; doc: number; page: number }
  | { kind: "close"; doc: number };

export type ThumbReply =
  /** Whether this thread can draw a PDF's text as the page's thread does. */
  | { kind: "ready"; fonts: boolean }
  | { kind: "thumb"; doc: number; page: number; url: string }
  | { kind: "thumb"; doc: number; page: number; error: string };

const scope = self as unknown as {
  fonts?: FontFaceSet;
  onmessage: ((event: MessageEvent<ThumbRequest>) => void) | null;
  postMessage(message: ThumbReply): void;
};

/** Canvases for pdf.js's groups, masks and patterns: a worker has no document to make them. */
class OffscreenCanvasFactory {
  create(width: number, height: number) {
    if (width <= 0 || height <= 0) throw new Error("Invalid canvas size");
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext("2d", { willReadFrequently: true }) };
  }

  reset(entry: { canvas: OffscreenCanvas | null }, width: number, height: number) {
    if (!entry.canvas) throw new Error("Canvas is not specified");
    if (width <= 0 || height <= 0) throw new Error("Invalid canvas size");
    entry.canvas.width = width;
    entry.canvas.height = height;
  }

  destroy(entry: { canvas: OffscreenCanvas | null; context: unknown }) {
    if (!entry.canvas) throw new Error("Canvas is not specified");
    entry.canvas.width = 0;
    entry.canvas.height = 0;
    entry.canvas = null;
    entry.context = null;
  }
}

/** SVG filters need a document; this web view's canvases take no filters anyway. */
class NoFilterFactory {
  addFilter() {
    return "none";
  }
  addHCMFilter() {
    return "none";
  }
  addAlphaFilter() {
    return "none";
  }
  addLuminosityFilter() {
    return "none";
  }
  addHighlightHCMFilter() {
    return "none";
  }
  destroy() {}
}

const lib = (async () => {
  // Found here, pdf.js parses in this thread instead of starting a worker of its own.
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = await import(/* @vite-ignore */ PDF_WORKER_URL);
  return import("pdfjs-dist");
})();

const docs = new Map<number, Promise<PDFDocumentProxy>>();
/** Thumbnails of one document are drawn one at a time, in the order asked. */
const queues = new Map<number, Promise<unknown>>();

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function open(doc: number, data: Uint8Array, password: string | null) {
  const opened = lib.then(
    (pdfjs) =>
      pdfjs.getDocument({
        data,
        password: password ?? undefined,
        isEvalSupported: false,
        // The font loader takes the fonts from here: this thread's font set.
        ownerDocument: scope as unknown as Document,
        CanvasFactory: OffscreenCanvasFactory,
        FilterFactory: NoFilterFactory,
      }).promise,
  );
  opened.catch(() => {});
  docs.set(doc, opened);
}

function thumb(doc: number, page: number) {
  const opened = docs.get(doc) ?? Promise.reject(new Error("The document is not open"));
  const drawn = (queues.get(doc) ?? Promise.resolve())
    .catch(() => {})
    .then(async () => thumbnailUrl(await drawPdfPage(await opened, page, PDF_THUMB_DPI)));
  queues.set(doc, drawn);
  drawn.then(
    (url) => scope.postMessage({ kind: "thumb", doc, page, url }),
    (failure) => scope.postMessage({ kind: "thumb", doc, page, error: messageOf(failure) }),
  );
}

function close(doc: number) {
  const opened = docs.get(doc);
  docs.delete(doc);
  queues.delete(doc);
  opened?.then((d) => d.destroy()).catch(() => {});
}

scope.onmessage = ({ data }) => {
  if (data.kind === "open") open(data.doc, data.data, data.password);
  else if (data.kind === "thumb") thumb(data.doc, data.page);
  else close(data.doc);
};

lib.then(
  () => scope.postMessage({ kind: "ready", fonts: !!scope.fonts && typeof FontFace !== "undefined" }),
  // Without pdf.js here the page's thread draws the thumbnails.
  () => scope.postMessage({ kind: "ready", fonts: false }),
);
