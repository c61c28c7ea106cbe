// The import's PDF reader: pdf.js opens, parses and draws the PDFs here, off
// the page's thread, so that ending this worker lets go of everything it
// kept (pdf.js itself, the PDFs' fonts, its caches, the canvases it drew on).
// What it draws crosses to the page handed over (pixels, a bitmap), never as a
// copy. A page that runs away is stopped by the page ending this worker; the
// limits set here refuse a page whose images, canvases or drawing operations
// would take more memory than the import allows.
import type { PDFDocumentLoadingTask, PDFDocumentProxy } from "pdfjs-dist";
import type { PagePixels } from "./images";
import { canvasBitmap, context2d, MAX_IMAGE_SIDE, roomyCanvas, thumbnailBlob } from "./images";
import { drawPdfPage, MemoryLimitError, PageSizeError, PDF_THUMB_DPI, PDF_THUMB_SIDE } from "./pdfDraw";
import { PDF_WORKER_URL } from "./pdfWorkerUrl";

export type ReaderRequest =
  /** Opens the PDF; `password` is one given before, for a reader started again. */
  | { kind: "open"; doc: number; source: Blob; password: string | null }
  /** The answer to a `password` reply: null gives up. */
  | { kind: "password"; doc: number; password: string | null }
  /** A page at `dpi`: its pixels, at most MAX_IMAGE_SIDE on the longest side, with its list thumbnail. */
  | { kind: "render"; id: number; doc: number; page: number; dpi: number }
  /** A page at the PDF pages dialog's thumbnail size. */
  | { kind: "thumb"; id: number; doc: number; page: number }
  | { kind: "close"; doc: number };

/** Why a page was not drawn: its size, the memory it needs, or what the reader said. */
export type DrawFailure = { reason: "size" } | { reason: "memory" } | { reason: "error"; detail: string };

export type ReaderReply =
  | { kind: "ready" }
  | { kind: "broken"; error: string }
  | { kind: "password"; doc: number; reason: "need" | "wrong" }
  | { kind: "opened"; doc: number; pageCount: number }
  | { kind: "openFailed"; doc: number; name: string; error: string }
  | ({ kind: "rendered"; id: number; thumbnail: Blob } & PagePixels)
  | { kind: "thumb"; id: number; bitmap: ImageBitmap }
  | { kind: "failed"; id: number; failure: DrawFailure };

const scope = self as unknown as {
  fonts?: FontFaceSet;
  onmessage: ((event: MessageEvent<ReaderRequest>) => void) | null;
  postMessage(message: ReaderReply, transfer?: Transferable[]): void;
};

/**
 * Most pixels of one image of a PDF. pdf.js decodes an image whole before it
 * scales it down, at up to thirty bytes a pixel on the way (a colour JPEG): a
 * larger one is not decoded at all, and its page is refused. An A4 page
 * scanned at 600 dpi has 35 million.
 */
const MAX_PDF_IMAGE_PIXELS = 36_000_000;
/** Most bytes of a canvas pdf.js draws on besides the page's own: groups, masks, patterns. */
const MAX_CANVAS_BYTES = 4096 * 4096 * 4;
/** Images larger than this many bytes are scaled down by pdf.js before they are drawn. */
const IMAGE_CANVAS_BYTES = MAX_IMAGE_SIDE * MAX_IMAGE_SIDE * 4;

/**
 * Whether pdf.js left out an image of the page being drawn for its size
 * (MAX_PDF_IMAGE_PIXELS): it says so only in a warning, and the page would be
 * drawn without it.
 */
let imageLeftOut = false;
const IMAGE_LEFT_OUT = "Image exceeded maximum allowed size";
const warn = console.warn.bind(console);
console.warn = (...args: unknown[]) => {
  if (args.some((arg) => typeof arg === "string" && arg.includes(IMAGE_LEFT_OUT))) imageLeftOut = true;
  warn(...args);
};

/** Canvases for pdf.js's groups, masks and patterns: a worker has no document to make them. */
class OffscreenCanvasFactory {
  create(width: number, height: number) {
    if (width <= 0 || height <= 0) throw new Error("Invalid canvas size");
    if (width * height * 4 > MAX_CANVAS_BYTES) throw new MemoryLimitError();
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext("2d", { willReadFrequently: true }) };
  }

  reset(entry: { canvas: OffscreenCanvas | null }, width: number, height: number) {
    if (!entry.canvas) throw new Error("Canvas is not specified");
    if (width <= 0 || height <= 0) throw new Error("Invalid canvas size");
    if (width * height * 4 > MAX_CANVAS_BYTES) throw new MemoryLimitError();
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

  getNoAlphaContext(canvas: OffscreenCanvas) {
    return canvas.getContext("2d", { alpha: false, willReadFrequently: true });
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
  addKnockoutFilter() {
    return "none";
  }
  addHighlightHCMFilter() {
    return "none";
  }
  addSelectionHCMFilter() {
    return "none";
  }
  addSelectionFilter() {
    return "none";
  }
  createSelectionStyle() {
    return null;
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

/**
 * pdf.js's WebAssembly decoders (JPEG 2000, JBIG2, ICC colours), which the
 * build puts in a folder beside this worker's script under their own names.
 */
const WASM_FOLDER = "pdfjs-wasm/";
const wasmUrl = new URL(WASM_FOLDER, import.meta.url).href;

interface OpenDoc {
  /** Made once the PDF's bytes are read. */
  task?: PDFDocumentLoadingTask;
  pdf: Promise<PDFDocumentProxy>;
  closed: boolean;
  /** Answers pdf.js's question for a password. */
  givePassword?: (password: string) => void;
  /** The last drawing asked for; the next one waits for it, so they come in the order asked. */
  queue: Promise<unknown>;
}

const docs = new Map<number, OpenDoc>();

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function open(pdfjs: PdfJs, doc: number, source: Blob, password: string | null) {
  const entry = { closed: false, queue: Promise.resolve() } as OpenDoc;
  entry.pdf = (async () => {
    const data = new Uint8Array(await source.arrayBuffer());
    if (entry.closed) throw new Error("The PDF is closed");
    const task = pdfjs.getDocument({
      data,
      password: password ?? undefined,
      disableFontFace: !fontFaces,
      // The font loader takes the fonts from here: this thread's font set.
      ownerDocument: scope as unknown as Document,
      CanvasFactory: OffscreenCanvasFactory,
      FilterFactory: NoFilterFactory,
      // Drawn here: this thread is the reader's own worker already.
      disableWorkerRendering: true,
      useWasm: true,
      useWorkerFetch: true,
      wasmUrl,
      maxImageSize: MAX_PDF_IMAGE_PIXELS,
      canvasMaxAreaInBytes: IMAGE_CANVAS_BYTES,
    });
    entry.task = task;
    task.onPassword = (give: (password: string) => void, reason: number) => {
      entry.givePassword = give;
      const wrong = reason === pdfjs.PasswordResponses.INCORRECT_PASSWORD;
      scope.postMessage({ kind: "password", doc, reason: wrong ? "wrong" : "need" });
    };
    return task.promise;
  })();
  docs.set(doc, entry);
  entry.pdf.then(
    (pdf) => scope.postMessage({ kind: "opened", doc, pageCount: pdf.numPages }),
    (failure: unknown) => {
      if (docs.get(doc) === entry) docs.delete(doc);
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

function failureOf(failure: unknown): DrawFailure {
  if (failure instanceof PageSizeError) return { reason: "size" };
  if (failure instanceof MemoryLimitError) return { reason: "memory" };
  return { reason: "error", detail: messageOf(failure) };
}

/** Runs the drawing after the document's previous one; a failure is the reply's. */
function draw(id: number, doc: number, work: (pdf: PDFDocumentProxy) => Promise<[ReaderReply, Transferable[]]>) {
  const entry = docs.get(doc);
  if (!entry) return scope.postMessage({ kind: "failed", id, failure: { reason: "error", detail: "The PDF is closed" } });
  const drawn = entry.queue.catch(() => {}).then(async () => {
    const pdf = await entry.pdf;
    imageLeftOut = false;
    const reply = await work(pdf);
    if (!imageLeftOut) return reply;
    // Drawn without an image too large to decode: not the page.
    const [message] = reply;
    if (message.kind === "thumb") message.bitmap.close();
    throw new MemoryLimitError();
  });
  entry.queue = drawn;
  drawn.then(
    ([reply, transfer]) => scope.postMessage(reply, transfer),
    (failure) => scope.postMessage({ kind: "failed", id, failure: failureOf(failure) }),
  );
}

/**
 * The page at `dpi`, at most MAX_IMAGE_SIDE on its longest side, as pixels
 * with its list thumbnail. Drawn on a roomy canvas (see `roomyCanvas`), whose
 * memory goes back whole; the pixels are handed over to the page.
 */
async function render(id: number, pdf: PDFDocumentProxy, page: number, dpi: number): Promise<[ReaderReply, Transferable[]]> {
  const { canvas, width, height } = await drawPdfPage(pdf, page, dpi, MAX_IMAGE_SIDE, roomyCanvas);
  try {
    const thumbnail = await thumbnailBlob(canvas, width, height);
    const { data: pixels } = context2d(canvas).getImageData(0, 0, width, height);
    return [{ kind: "rendered", id, pixels, width, height, thumbnail }, [pixels.buffer]];
  } finally {
    canvas.width = 0;
  }
}

async function thumb(id: number, pdf: PDFDocumentProxy, page: number): Promise<[ReaderReply, Transferable[]]> {
  const { canvas } = await drawPdfPage(pdf, page, PDF_THUMB_DPI, PDF_THUMB_SIDE);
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
  if (!entry) return;
  entry.closed = true;
  entry.task?.destroy().catch(() => {});
}

function handle(pdfjs: PdfJs, data: ReaderRequest) {
  switch (data.kind) {
    case "open":
      return open(pdfjs, data.doc, data.source, data.password);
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
