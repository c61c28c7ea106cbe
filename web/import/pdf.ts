// PDF pages for the import. pdf.js parses and rasterises in one module worker
// of its own, started on the first PDF and ended with the import dialog
// (`endPdfWorker`); renders of one document take turns, so thumbnails and
// imports never draw at the same time.
import type { PDFDocumentProxy } from "pdfjs-dist";
import { formatMessage } from "../i18n";
import { bitmapFromCanvas, type AnyCanvas } from "./images";
import { importSession, MAX_IMPORT_PAGES, type ImportSession } from "./session";
import { stripExtension } from "./fileNames";
import { drawPdfPage, PDF_THUMB_DPI, thumbnailUrl } from "./pdfDraw";
import { pdfThumbnailer, type PdfThumbnailer } from "./pdfThumbs";
import { PDF_WORKER_URL } from "./pdfWorkerUrl";

export { PDF_THUMB_DPI } from "./pdfDraw";

type PdfJs = typeof import("pdfjs-dist");

export interface OpenedPdf {
  /** The file name without its last extension. */
  name: string;
  doc: PDFDocumentProxy;
  pageCount: number;
  /** Draws thumbnails off the page's thread where the web view can. */
  thumbs?: PdfThumbnailer;
}

export type PasswordAsk = (reason: "need" | "wrong") => Promise<string | null>;

export const PDF_RESOLUTIONS = [150, 200, 300] as const;
export const PDF_DEFAULT_DPI = 200;

/** Largest file whose thumbnails are drawn in the thumbnail worker. */
const THUMB_WORKER_MAX_BYTES = 16 * 1024 * 1024;

let loading: Promise<PdfJs> | null = null;
/** The worker `loading` starts. */
let loadingWorker: Promise<Worker> | null = null;
/** Documents being destroyed: their worker ends only once they are gone. */
const closing = new Set<Promise<unknown>>();

/** Resolves once the worker has said it is ready; rejects when its script cannot start. */
function startWorker(): Promise<Worker> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(PDF_WORKER_URL, { type: "module" });
    const stop = () => {
      worker.removeEventListener("message", onMessage);
      worker.removeEventListener("error", onError);
    };
    const onMessage = (event: MessageEvent) => {
      if ((event.data as { action?: unknown } | null)?.action !== "ready") return;
      stop();
      resolve(worker);
    };
    const onError = (event: ErrorEvent) => {
      stop();
      worker.terminate();
      reject(new Error(`The PDF reader did not start: ${event.message || PDF_WORKER_URL}`));
    };
    worker.addEventListener("message", onMessage);
    worker.addEventListener("error", onError);
  });
}

/**
 * pdf.js with its worker, loaded once. The worker is started here rather than
 * by pdf.js, which would fall back to parsing on the page's own thread when the
 * worker fails, or wait for it forever.
 */
export function loadPdfJs(): Promise<PdfJs> {
  if (!loading) {
    const worker = startWorker();
    const current = (async () => {
      const [lib, started] = await Promise.all([import("pdfjs-dist"), worker]);
      lib.GlobalWorkerOptions.workerSrc ||= PDF_WORKER_URL;
      lib.GlobalWorkerOptions.workerPort = started;
      return lib;
    })();
    [loading, loadingWorker] = [current, worker];
    // A failed load is tried again with the next PDF.
    current.catch(() => {
      if (loading === current) [loading, loadingWorker] = [null, null];
    });
  }
  return loading;
}

/**
 * Ends pdf.js's worker, and with it what it keeps of the PDFs it read, once the
 * documents being closed are gone. pdf.js itself stays loaded; the next PDF
 * starts a new worker.
 */
export function endPdfWorker(): void {
  const [ending, worker] = [loading, loadingWorker];
  [loading, loadingWorker] = [null, null];
  if (!ending || !worker) return;
  void Promise.all([ending, worker, Promise.allSettled(closing)]).then(
    ([lib, port]) => {
      if (lib.GlobalWorkerOptions.workerPort === port) lib.GlobalWorkerOptions.workerPort = null;
      port.terminate();
    },
    () => {},
  );
}

/**
 * The opened document, or null when the user cancelled the password prompt.
 * Other failures (not a PDF, a damaged file) reject.
 */
export async function openPdfDocument(bytes: Uint8Array, fileName: string, askPassword: PasswordAsk): Promise<OpenedPdf | null> {
  const lib = await loadPdfJs();
  // pdf.js hands the bytes over to its worker; the thumbnail worker gets a copy.
  // Fresh memory costs this web view about 3 ms a megabyte, so a big file (a
  // scan, whose thumbnails load no fonts) has its thumbnails drawn here.
  const copy = typeof Worker !== "undefined" && bytes.byteLength <= THUMB_WORKER_MAX_BYTES ? bytes.slice() : null;
  let password: string | null = null;
  // The page's content policy forbids eval; pdf.js would otherwise test for it.
  const task = lib.getDocument({ data: bytes, isEvalSupported: false });
  return new Promise((resolve, reject) => {
    // A destroyed loading task never settles its promise: a cancelled prompt
    // answers here instead of waiting for it.
    let answered = false;
    const answer = (settle: () => void) => {
      if (answered) return;
      answered = true;
      settle();
    };
    task.onPassword = (update: (password: string) => void, reason: number) => {
      askPassword(reason === lib.PasswordResponses.INCORRECT_PASSWORD ? "wrong" : "need").then(
        (given) => {
          if (given !== null) {
            password = given;
            return update(given);
          }
          answer(() => resolve(null));
          task.destroy().catch(() => {});
        },
        (failure) => {
          answer(() => reject(failure));
          task.destroy().catch(() => {});
        },
      );
    };
    task.promise.then(
      (doc) =>
        answer(() =>
          resolve({
            name: stripExtension(fileName),
            doc,
            pageCount: doc.numPages,
            thumbs: copy ? pdfThumbnailer(copy, password) : undefined,
          }),
        ),
      (failure: unknown) =>
        answer(() => ((failure as Error | null)?.name === "PasswordException" ? resolve(null) : reject(failure))),
    );
  });
}

/** Frees the document and its loading task; a failure changes nothing. */
export function closePdf(pdf: OpenedPdf): void {
  pdf.thumbs?.close();
  const destroyed = pdf.doc.destroy().catch(() => {});
  closing.add(destroyed);
  void destroyed.then(() => closing.delete(destroyed));
}

const latestRender = new WeakMap<PDFDocumentProxy, Promise<unknown>>();

/** The page drawn at `dpi`; waits for the document's previous render to settle first. */
export function renderPdfPage(doc: PDFDocumentProxy, pageNumber: number, dpi: number): Promise<AnyCanvas> {
  const previous = latestRender.get(doc) ?? Promise.resolve();
  const render = previous.catch(() => {}).then(() => drawPdfPage(doc, pageNumber, dpi));
  latestRender.set(doc, render);
  return render;
}

/**
 * A small JPEG of the page as a data URL: drawn by the thumbnail worker where
 * it can, else here.
 */
export async function pdfThumbnail(pdf: OpenedPdf, pageNumber: number): Promise<string> {
  const url = await pdf.thumbs?.thumbnail(pageNumber);
  if (url) return url;
  return thumbnailUrl(await renderPdfPage(pdf.doc, pageNumber, PDF_THUMB_DPI));
}

/** A page that could not be rendered; its message names the page and the file. */
export class PdfPageError extends Error {
  constructor(
    readonly page: number,
    fileName: string,
    cause: unknown,
  ) {
    const detail = cause instanceof Error ? cause.message : String(cause);
    super(
      formatMessage("import.pdfPageFailed", "Could not render page {page} of {name}.pdf: {detail}", {
        page,
        name: fileName,
        detail,
      }),
    );
    this.name = "PdfPageError";
  }
}

/** A selection of more pages than the import has room for; its message says the limit. */
export class PdfPageLimitError extends Error {
  constructor(readonly waiting: number) {
    super(pageLimitMessage(waiting));
    this.name = "PdfPageLimitError";
  }
}

/** How many pages may wait in the import at once, and how many wait already. */
export function pageLimitMessage(waiting: number): string {
  if (waiting === 0) {
    return formatMessage("import.pageLimit", "At most {max} pages can wait in the import at once: pick fewer pages.", {
      max: MAX_IMPORT_PAGES,
    });
  }
  return formatMessage(
    "import.pageLimitWaiting",
    "At most {max} pages can wait in the import at once, and {waiting, plural, one {# page is} other {# pages are}} waiting: pick fewer pages.",
    { max: MAX_IMPORT_PAGES, waiting },
  );
}

/** How many more pages the session has room for. */
export function importRoom(session: ImportSession = importSession): number {
  return Math.max(0, MAX_IMPORT_PAGES - session.pages.value.length);
}

/**
 * Renders the pages one by one into the session, in the given order. More
 * pages than the session has room for are refused before any is rendered
 * (`PdfPageLimitError`). A page that fails stops the import with a
 * `PdfPageError`; the pages before it stay.
 */
export async function importPdfPages(
  pdf: OpenedPdf,
  pages: readonly number[],
  dpi: number,
  session: ImportSession = importSession,
): Promise<number> {
  const room = importRoom(session);
  if (pages.length > room) throw new PdfPageLimitError(session.pages.peek().length);
  let count = 0;
  try {
    for (const page of pages) {
      session.setBusy(
        formatMessage("import.rendering", "Rendering page {page} ({done}/{total})…", { page, done: count + 1, total: pages.length }),
      );
      let image;
      try {
        const canvas = await renderPdfPage(pdf.doc, page, dpi);
        try {
          image = await bitmapFromCanvas(canvas);
        } finally {
          // The render's pixels go now rather than at the next collection.
          canvas.width = 0;
        }
      } catch (failure) {
        throw new PdfPageError(page, pdf.name, failure);
      }
      await session.addPage(formatMessage("import.pdfPageName", "{name} – p. {page}", { name: pdf.name, page }), image);
      count++;
    }
  } finally {
    session.setBusy(null);
  }
  return count;
}
