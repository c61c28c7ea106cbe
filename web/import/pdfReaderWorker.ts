// The import's PDF reader: pdf.js opens, parses and draws the PDFs here, off
// the page's thread, so that ending this worker lets go of everything it
// kept (pdf.js itself, the PDFs' fonts, its caches, the canvases it drew on).
// What it draws crosses to the page handed over (pixels, a bitmap), never as a
// copy.
import type { PDFDocumentLoadingTask, PDFDocumentProxy } from "pdfjs-dist";
import type { PagePixels } from "./images";
import { boundedSize, canvasBitmap, context2d, MAX_IMAGE_SIDE, roomyCanvas, thumbnailBlob } from "./images";
import { drawPdfPage, PDF_THUMB_DPI } from "./pdfDraw";
import { PDF_WORKER_URL } from "./pdfWorkerUrl";

export type ReaderRequest =
  | { kind: "open"; doc: number; data: Uint8Array }
  /** The answer to a `password` reply: null gives up. */
  | { kind: "password"; doc: number; password: string | null }
  /** A page at `dpi`: its pixels, at most MAX_IMAGE_SIDE on the longest side, with its list thumbnail. */
  | { kind: "render"; id: number; doc: number; page: number; dpi: number }
  /** A page at the PDF pages dialog's thumbnail size. */
  | { kind: "thumb"; id: number; doc: number; page: number }
  | { kind: "close"; doc: number };

export type ReaderReply =
  | { kind: "ready" }
  | { kind: "broken"; error: string }
  | { kind: "password"; doc: number; reason: "need" | "wrong" }
  | { kind: "opened"; doc: number; pageCount: number }
  | { kind: "openFailed"; doc: number; name: string; error: string }
  | ({ kind: "rendered"; id: number; thumbnail: Blob } & PagePixels)
  | { kind: "thumb"; id: number; bitmap: ImageBitmap }
  | { kind: "failed"; id: number; error: string };

const scope = self as unknown as {
  fonts?: FontFaceSet;
  onmessage: ((event: MessageEvent<ReaderRequest>) => void) | null;
  postMessage(message: ReaderReply, transfer?: Transferable[]): void;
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

type PdfJs = typeof import("pdfjs-dist");

const lib: Promise<PdfJs> = (async () => {
  // Found here, pdf.js parses in this thread instead of starting a worker of its own.
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = await import(/* @vite-ignore */ PDF_WORKER_URL);
  return import("pdfjs-dist");
})();

/** Where this thread has no font set, pdf.js draws the glyphs' outlines itself. */
const fontFaces = !!scope.fonts && typeof FontFace !== "undefined";

interface OpenDoc {
  task: PDFDocumentLoadingTask;
  /** Answers pdf.js's question for a password. */
  givePassword?: (password: string) => void;
  /** The last drawing asked for; the next one waits for it, so they come in the order asked. */
  queue: Promise<unknown>;
}

const docs = new Map<number, OpenDoc>();

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function open(pdfjs: PdfJs, doc: number, data: Uint8Array) {
  const task = pdfjs.getDocument({
    data,
    isEvalSupported: false,
    disableFontFace: !fontFaces,
    // The font loader takes the fonts from here: this thread's font set.
    ownerDocument: scope as unknown as Document,
    CanvasFactory: OffscreenCanvasFactory,
    FilterFactory: NoFilterFactory,
  });
  const entry: OpenDoc = { task, queue: Promise.resolve() };
  docs.set(doc, entry);
  task.onPassword = (give: (password: string) => void, reason: number) => {
    entry.givePassword = give;
    const wrong = reason === pdfjs.PasswordResponses.INCORRECT_PASSWORD;
    scope.postMessage({ kind: "password", doc, reason: wrong ? "wrong" : "need" });
  };
  task.promise.then(
    (pdf) => scope.postMessage({ kind: "opened", doc, pageCount: pdf.numPages }),
    (failure: unknown) => {
      docs.delete(doc);
      const name = (failure as Error | null)?.name ?? "Error";
      scope.postMessage({ kind: "openFailed", doc, name, error: messageOf(failure) });
    },
  );
}

function password(doc: number, given: string | null) {
  const entry = docs.get(doc);
  if (!entry) return;
  if (given !== null && entry.givePassword) return entry.givePassword(given);
  close(doc);
}

/** Runs the drawing after the document's previous one; a failure is the reply's. */
function draw(id: number, doc: number, work: (pdf: PDFDocumentProxy) => Promise<[ReaderReply, Transferable[]]>) {
  const entry = docs.get(doc);
  if (!entry) return scope.postMessage({ kind: "failed", id, error: "The PDF is closed" });
  const drawn = entry.queue.catch(() => {}).then(async () => work(await entry.task.promise));
  entry.queue = drawn;
  drawn.then(
    ([reply, transfer]) => scope.postMessage(reply, transfer),
    (failure) => scope.postMessage({ kind: "failed", id, error: messageOf(failure) }),
  );
}

/**
 * The page at `dpi`, at most MAX_IMAGE_SIDE on its longest side, as pixels
 * with its list thumbnail. Drawn on roomy canvases (see `roomyCanvas`), whose
 * memory goes back whole; the pixels are handed over to the page.
 */
async function render(id: number, pdf: PDFDocumentProxy, page: number, dpi: number): Promise<[ReaderReply, Transferable[]]> {
  let { canvas, width, height } = await drawPdfPage(pdf, page, dpi, roomyCanvas);
  try {
    const bounded = boundedSize(width, height, MAX_IMAGE_SIDE);
    if (bounded.width !== width || bounded.height !== height) {
      const scaled = roomyCanvas(bounded.width, bounded.height);
      context2d(scaled).drawImage(canvas, 0, 0, width, height, 0, 0, bounded.width, bounded.height);
      canvas.width = 0;
      [canvas, { width, height }] = [scaled, bounded];
    }
    const thumbnail = await thumbnailBlob(canvas, width, height);
    const { data: pixels } = context2d(canvas).getImageData(0, 0, width, height);
    return [{ kind: "rendered", id, pixels, width, height, thumbnail }, [pixels.buffer]];
  } finally {
    canvas.width = 0;
  }
}

async function thumb(id: number, pdf: PDFDocumentProxy, page: number): Promise<[ReaderReply, Transferable[]]> {
  const { canvas } = await drawPdfPage(pdf, page, PDF_THUMB_DPI);
  try {
    const bitmap = await canvasBitmap(canvas);
    return [{ kind: "thumb", id, bitmap }, [bitmap]];
  } finally {
    canvas.width = 0;
  }
}

function close(doc: number) {
  const entry = docs.get(doc);
  docs.delete(doc);
  entry?.task.destroy().catch(() => {});
}

function handle(pdfjs: PdfJs, data: ReaderRequest) {
  switch (data.kind) {
    case "open":
      return open(pdfjs, data.doc, data.data);
    case "password":
      return password(data.doc, data.password);
    case "render":
      return draw(data.id, data.doc, (pdf) => render(data.id, pdf, data.page, data.dpi));
    case "thumb":
      return draw(data.id, data.doc, (pdf) => thumb(data.id, pdf, data.page));
    case "close":
      return close(data.doc);
  }
}

scope.onmessage = ({ data }) => {
  // pdf.js's parser listens here too, for its own messages, which have no kind.
  // Ours wait for pdf.js, in the order they came.
  if (data?.kind) void lib.then((pdfjs) => handle(pdfjs, data), () => {});
};

lib.then(
  () => scope.postMessage({ kind: "ready" }),
  (failure) => scope.postMessage({ kind: "broken", error: messageOf(failure) }),
);
