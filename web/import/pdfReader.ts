// The page's side of the PDF reader (pdfReaderWorker.ts): one worker holds
// pdf.js and every open PDF, so the page's thread never loads pdf.js. It
// starts with the first PDF (or ahead of it, while the file dialog is open)
// and ends with the last PDF closed, or with the import dialog
// (`endPdfReader`); the next PDF starts a new one.
//
// Pages are drawn one at a time, in the order asked. A page that takes longer
// than PAGE_TIME_LIMIT_MS, or whose PDF is closed while it is drawn, ends the
// worker at once (a runaway page never gives the thread back by itself); a
// fresh worker opens the PDFs still open again, with the passwords given, and
// draws what is still asked.
import type { PagePixels } from "./images";
import type { DrawFailure, ReaderReply, ReaderRequest } from "./pdfReaderWorker";

export type PasswordAsk = (reason: "need" | "wrong") => Promise<string | null>;

/** A rendered page: its pixels, handed over to the caller, and its list thumbnail. */
export interface RenderedPage {
  image: PagePixels;
  thumbnail: Blob;
}

/** A PDF open in the reader. Its pages are drawn one at a time, in the order asked. */
export interface PdfDocument {
  /** The page at `dpi`, drawn at most MAX_IMAGE_SIDE on its longest side. */
  render(page: number, dpi: number): Promise<RenderedPage>;
  /** The page at the PDF pages dialog's thumbnail size, owned by the caller. */
  thumbnail(page: number): Promise<ImageBitmap>;
  /** Lets the document go; what it was still drawing rejects at once. */
  close(): void;
}

/** How long one page may take to draw. */
export const PAGE_TIME_LIMIT_MS = 30_000;

/** Why a page was not drawn, as the reader tells it. */
export type PageFailure = DrawFailure | { reason: "time"; seconds: number };

/** A page the reader could not draw. */
export class PageDrawError extends Error {
  constructor(readonly failure: PageFailure) {
    super(failure.reason === "error" ? failure.detail : `The page could not be drawn (${failure.reason})`);
    this.name = "PageDrawError";
  }
}

const PDF_CLOSED = "The PDF is closed";
const READER_STOPPED = "The PDF reader stopped";

type DrawRequest = Extract<ReaderRequest, { kind: "render" | "thumb" }>;

interface Drawing {
  request: DrawRequest;
  resolve(reply: ReaderReply): void;
  reject(failure: Error): void;
}

interface Opening {
  password(reason: "need" | "wrong"): void;
  opened(pageCount: number): void;
  failed(failure: Error): void;
}

interface OpenPdf {
  /** The file's bytes, kept to open it again in a fresh worker. */
  source: Blob;
  /** The password that opened it. */
  password: string | null;
  /** Set until the first worker has opened it. */
  opening?: Opening;
}

interface ReaderWorker {
  worker: Worker;
  /** Resolves once pdf.js has loaded in it. */
  ready: Promise<void>;
}

const pdfs = new Map<number, OpenPdf>();
const queue: Drawing[] = [];
/** The drawing the worker is on, and the timer that ends it when it takes too long. */
interface InProgress {
  drawing: Drawing;
  timer?: ReturnType<typeof setTimeout>;
}

let drawing: InProgress | null = null;
let active: ReaderWorker | null = null;
let lastId = 0;
let lastDoc = 0;

function post(message: ReaderRequest, transfer: Transferable[] = []) {
  active?.worker.postMessage(message, transfer);
}

/** Ends the worker at once; the next request starts another. */
function stopWorker() {
  active?.worker.terminate();
  active = null;
}

function failOpening(doc: number, failure: Error) {
  const pdf = pdfs.get(doc);
  if (!pdf?.opening) return;
  pdfs.delete(doc);
  pdf.opening.failed(failure);
}

/** The drawing in progress rejects with `failure`. */
function abandonDrawing(failure: Error) {
  if (!drawing) return;
  const { drawing: current, timer } = drawing;
  clearTimeout(timer);
  drawing = null;
  current.reject(failure);
}

/** Ends the worker and what it was doing: the drawing in progress and the PDFs being opened fail. */
function restart(failure: Error) {
  stopWorker();
  abandonDrawing(failure);
  for (const [doc, pdf] of pdfs) if (pdf.opening) failOpening(doc, new Error(READER_STOPPED));
}

function onReply(owner: ReaderWorker, data: ReaderReply) {
  if (owner !== active) return;
  switch (data.kind) {
    case "password":
      return pdfs.get(data.doc)?.opening?.password(data.reason);
    case "opened": {
      const pdf = pdfs.get(data.doc);
      const opening = pdf?.opening;
      if (!pdf || !opening) return;
      pdf.opening = undefined;
      return opening.opened(data.pageCount);
    }
    case "openFailed": {
      const failure = new Error(data.error);
      failure.name = data.name;
      if (pdfs.get(data.doc)?.opening) return failOpening(data.doc, failure);
      // A PDF opened before did not open again: what it still asks for fails.
      return closeDoc(data.doc, failure);
    }
    case "rendered":
    case "thumb":
    case "failed": {
      if (drawing?.drawing.request.id !== data.id) {
        // Its document was closed meanwhile: a thumbnail's pixels go now.
        if (data.kind === "thumb") data.bitmap.close();
        return;
      }
      const { drawing: current, timer } = drawing;
      clearTimeout(timer);
      drawing = null;
      if (data.kind === "failed") {
        // The worker's heap still holds what the refused page took until it
        // is collected: a fresh worker draws the next page.
        if (data.failure.reason === "memory") restart(new Error(READER_STOPPED));
        current.reject(new PageDrawError(data.failure));
      } else current.resolve(data);
      return pump();
    }
  }
}

/** The worker, started when first needed with every PDF still open opened again in it. */
function readerWorker(): ReaderWorker {
  if (active) return active;
  const worker = new Worker(new URL("./pdfReaderWorker.ts", import.meta.url), { type: "module" });
  const started: ReaderWorker = { worker, ready: Promise.resolve() };
  started.ready = new Promise<void>((resolve, reject) => {
    let ready = false;
    const fail = (detail: string) => {
      if (active !== started) return;
      stopWorker();
      if (!ready) {
        const failure = new Error(`The PDF reader did not start: ${detail}`);
        reject(failure);
        return failEverything(failure);
      }
      restart(new Error(`${READER_STOPPED}: ${detail}`));
      pump();
    };
    worker.addEventListener("message", ({ data }: MessageEvent<ReaderReply>) => {
      if (data?.kind === "ready") {
        ready = true;
        return resolve();
      }
      if (data?.kind === "broken") return fail(data.error);
      if (ready) onReply(started, data);
    });
    worker.addEventListener("error", (event: ErrorEvent) => {
      event.preventDefault?.();
      fail(event.message || "pdfReaderWorker");
    });
  });
  started.ready.catch(() => {});
  active = started;
  for (const [doc, pdf] of pdfs) {
    if (!pdf.opening) post({ kind: "open", doc, source: pdf.source, password: pdf.password });
  }
  return started;
}

/** Everything asked of the reader fails: it could not start. */
function failEverything(failure: Error) {
  abandonDrawing(failure);
  for (const waiting of queue.splice(0)) waiting.reject(failure);
  for (const doc of [...pdfs.keys()]) failOpening(doc, failure);
  pdfs.clear();
}

/** Sends the next drawing once none is in progress, and watches its time. */
function pump() {
  if (drawing || queue.length === 0) return;
  const next = queue.shift()!;
  const current: InProgress = { drawing: next };
  drawing = current;
  const owner = readerWorker();
  owner.ready.then(
    () => {
      if (drawing !== current || active !== owner) return;
      post(next.request);
      current.timer = setTimeout(() => {
        if (drawing !== current) return;
        const seconds = Math.round(PAGE_TIME_LIMIT_MS / 1000);
        restart(new PageDrawError({ reason: "time", seconds }));
        pump();
      }, PAGE_TIME_LIMIT_MS);
    },
    () => {},
  );
}

/** Lets the PDF go: what it still asks for fails with `failure`, at once. */
function closeDoc(doc: number, failure: Error) {
  if (!pdfs.delete(doc)) return;
  for (let i = queue.length - 1; i >= 0; i--) {
    if (queue[i].request.doc === doc) queue.splice(i, 1)[0].reject(failure);
  }
  if (drawing?.drawing.request.doc === doc) {
    // Whatever it is drawing may never give the thread back.
    restart(failure);
  } else {
    post({ kind: "close", doc });
  }
  if (pdfs.size === 0) stopWorker();
  pump();
}

/** Starts the reader ahead of the first PDF; rejects when it cannot start, and is tried again with the next PDF. */
export function startPdfReader(): Promise<void> {
  return readerWorker().ready;
}

/** Ends the reader at once: what it was still opening or drawing fails. */
export function endPdfReader(): void {
  stopWorker();
  failEverything(new Error(READER_STOPPED));
}

function documentIn(doc: number): PdfDocument {
  let closed = false;
  const ask = (request: DrawRequest) =>
    new Promise<ReaderReply>((resolve, reject) => {
      if (closed) return reject(new Error(PDF_CLOSED));
      if (!pdfs.has(doc)) return reject(new Error(READER_STOPPED));
      queue.push({ request, resolve, reject });
      pump();
    });
  return {
    async render(page, dpi) {
      const reply = await ask({ kind: "render", id: ++lastId, doc, page, dpi });
      if (reply.kind !== "rendered") throw new Error(PDF_CLOSED);
      const { pixels, width, height, thumbnail } = reply;
      return { image: { pixels, width, height }, thumbnail };
    },
    async thumbnail(page) {
      const reply = await ask({ kind: "thumb", id: ++lastId, doc, page });
      if (reply.kind !== "thumb") throw new Error(PDF_CLOSED);
      return reply.bitmap;
    },
    close() {
      if (closed) return;
      closed = true;
      closeDoc(doc, new Error(PDF_CLOSED));
    },
  };
}

/**
 * Opens the PDF in the reader, asking for its password as often as pdf.js
 * asks: the document and its number of pages, or null when the user gave up
 * or the password was refused. Other failures (not a PDF, a damaged file)
 * reject, with pdf.js's error name.
 */
export async function readPdf(bytes: Uint8Array, askPassword: PasswordAsk): Promise<{ doc: PdfDocument; pageCount: number } | null> {
  const owner = readerWorker();
  await owner.ready;
  const doc = ++lastDoc;
  const pdf: OpenPdf = { source: new Blob([bytes as Uint8Array<ArrayBuffer>]), password: null };
  return new Promise((resolve, reject) => {
    const giveUp = () => {
      if (pdfs.get(doc) !== pdf) return;
      pdfs.delete(doc);
      post({ kind: "password", doc, password: null });
      if (pdfs.size === 0) stopWorker();
    };
    pdf.opening = {
      password(reason) {
        askPassword(reason).then(
          (given) => {
            if (pdfs.get(doc) !== pdf || !pdf.opening) return;
            if (given === null) {
              giveUp();
              return resolve(null);
            }
            pdf.password = given;
            post({ kind: "password", doc, password: given });
          },
          (failure: unknown) => {
            giveUp();
            reject(failure);
          },
        );
      },
      opened(pageCount) {
        resolve({ doc: documentIn(doc), pageCount });
      },
      failed(failure) {
        if (pdfs.size === 0) stopWorker();
        if (failure.name === "PasswordException") resolve(null);
        else reject(failure);
      },
    };
    pdfs.set(doc, pdf);
    if (active !== owner) {
      // The worker ended while it started: the next one opens this PDF too.
      readerWorker();
    }
    post({ kind: "open", doc, source: pdf.source, password: null });
  });
}
