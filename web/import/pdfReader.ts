// The page's side of the PDF reader (pdfReaderWorker.ts): one worker holds
// pdf.js and every open PDF, so the page's thread never loads pdf.js. It
// starts with the first PDF (or ahead of it, while the file dialog is open)
// and ends with the last PDF closed, or with the import dialog
// (`endPdfReader`); the next PDF starts a new one.
import type { PagePixels } from "./images";
import type { ReaderReply, ReaderRequest } from "./pdfReaderWorker";

export type PasswordAsk = (reason: "need" | "wrong") => Promise<string | null>;

/** A rendered page: its pixels, handed over to the caller, and its list thumbnail. */
export interface RenderedPage {
  image: PagePixels;
  thumbnail: Blob;
}

/** A PDF open in the reader. Its pages are drawn one at a time, in the order asked. */
export interface PdfDocument {
  /** The page at `dpi`, at most MAX_IMAGE_SIDE on its longest side. */
  render(page: number, dpi: number): Promise<RenderedPage>;
  /** The page at the PDF pages dialog's thumbnail size, owned by the caller. */
  thumbnail(page: number): Promise<ImageBitmap>;
  /** Lets the document go; what it was still drawing rejects. */
  close(): void;
}

const PDF_CLOSED = "The PDF is closed";
const READER_STOPPED = "The PDF reader stopped";

interface Waiting {
  doc: number;
  resolve(reply: ReaderReply): void;
  reject(failure: Error): void;
}

interface Opening {
  password(reason: "need" | "wrong"): void;
  opened(pageCount: number): void;
  failed(failure: Error): void;
}

interface Reader {
  worker: Worker;
  /** Documents open or being opened: the reader ends when none is left. */
  docs: Set<number>;
  opening: Map<number, Opening>;
  waiting: Map<number, Waiting>;
}

let reader: Promise<Reader> | null = null;
let lastId = 0;

function send(r: Reader, message: ReaderRequest, transfer: Transferable[] = []) {
  r.worker.postMessage(message, transfer);
}

/** Everything still asked of the reader fails with `failure`. */
function failAll(r: Reader, failure: Error) {
  for (const opening of r.opening.values()) opening.failed(failure);
  for (const waiting of r.waiting.values()) waiting.reject(failure);
  r.opening.clear();
  r.waiting.clear();
  r.docs.clear();
}

function onReply(r: Reader, data: ReaderReply) {
  switch (data.kind) {
    case "password":
      return r.opening.get(data.doc)?.password(data.reason);
    case "opened":
      return r.opening.get(data.doc)?.opened(data.pageCount);
    case "openFailed": {
      const failure = new Error(data.error);
      failure.name = data.name;
      return r.opening.get(data.doc)?.failed(failure);
    }
    case "rendered":
    case "thumb":
    case "failed": {
      const waiting = r.waiting.get(data.id);
      r.waiting.delete(data.id);
      if (!waiting) {
        // Its document was closed meanwhile: a thumbnail's pixels go now.
        if (data.kind === "thumb") data.bitmap.close();
        return;
      }
      if (data.kind === "failed") waiting.reject(new Error(data.error));
      else waiting.resolve(data);
    }
  }
}

/**
 * The reader, started on first use; rejects when its worker cannot start or
 * cannot load pdf.js, and is tried again with the next PDF.
 */
export function startPdfReader(): Promise<Reader> {
  if (reader) return reader;
  const started = new Promise<Reader>((resolve, reject) => {
    const worker = new Worker(new URL("./pdfReaderWorker.ts", import.meta.url), { type: "module" });
    const r: Reader = { worker, docs: new Set(), opening: new Map(), waiting: new Map() };
    let ready = false;
    const fail = (detail: string) => {
      worker.terminate();
      if (reader === started) reader = null;
      if (!ready) return reject(new Error(`The PDF reader did not start: ${detail}`));
      failAll(r, new Error(`${READER_STOPPED}: ${detail}`));
    };
    worker.addEventListener("message", ({ data }: MessageEvent<ReaderReply>) => {
      if (data?.kind === "ready") {
        ready = true;
        return resolve(r);
      }
      if (data?.kind === "broken") return fail(data.error);
      if (ready) onReply(r, data);
    });
    worker.addEventListener("error", (event: ErrorEvent) => {
      event.preventDefault?.();
      fail(event.message || "pdfReaderWorker");
    });
  });
  reader = started;
  started.catch(() => {});
  return started;
}

/** Ends the reader at once: what it was still opening or drawing fails. */
export function endPdfReader(): void {
  const ending = reader;
  reader = null;
  void ending?.then(
    (r) => {
      r.worker.terminate();
      failAll(r, new Error(READER_STOPPED));
    },
    () => {},
  );
}

/** Ends the reader once it holds no document: it starts again with the next one. */
function endIfIdle(r: Reader) {
  if (r.docs.size > 0) return;
  void reader?.then((current) => {
    if (current !== r || r.docs.size > 0) return;
    reader = null;
    r.worker.terminate();
  });
}

function documentIn(r: Reader, doc: number): PdfDocument {
  let closed = false;
  const ask = (message: ReaderRequest & { id: number }) =>
    new Promise<ReaderReply>((resolve, reject) => {
      if (closed) return reject(new Error(PDF_CLOSED));
      if (!r.docs.has(doc)) return reject(new Error(READER_STOPPED));
      r.waiting.set(message.id, { doc, resolve, reject });
      send(r, message);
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
      for (const [id, waiting] of r.waiting) {
        if (waiting.doc !== doc) continue;
        r.waiting.delete(id);
        waiting.reject(new Error(PDF_CLOSED));
      }
      if (!r.docs.delete(doc)) return;
      send(r, { kind: "close", doc });
      endIfIdle(r);
    },
  };
}

let lastDoc = 0;

/**
 * Opens the PDF in the reader, asking for its password as often as pdf.js
 * asks: the document and its number of pages, or null when the user gave up
 * or the password was refused. The bytes are handed over to the reader.
 * Other failures (not a PDF, a damaged file) reject, with pdf.js's error name.
 */
export async function readPdf(bytes: Uint8Array, askPassword: PasswordAsk): Promise<{ doc: PdfDocument; pageCount: number } | null> {
  const r = await startPdfReader();
  const doc = ++lastDoc;
  r.docs.add(doc);
  return new Promise((resolve, reject) => {
    const forget = () => {
      r.opening.delete(doc);
    };
    const giveUp = () => {
      forget();
      if (r.docs.delete(doc)) send(r, { kind: "password", doc, password: null });
      endIfIdle(r);
    };
    r.opening.set(doc, {
      password(reason) {
        askPassword(reason).then(
          (given) => {
            if (!r.opening.has(doc)) return;
            if (given !== null) return send(r, { kind: "password", doc, password: given });
            giveUp();
            resolve(null);
          },
          (failure: unknown) => {
            giveUp();
            reject(failure);
          },
        );
      },
      opened(pageCount) {
        forget();
        resolve({ doc: documentIn(r, doc), pageCount });
      },
      failed(failure) {
        forget();
        r.docs.delete(doc);
        endIfIdle(r);
        if (failure.name === "PasswordException") resolve(null);
        else reject(failure);
      },
    });
    try {
      send(r, { kind: "open", doc, data: bytes }, [bytes.buffer as ArrayBuffer]);
    } catch (failure) {
      forget();
      r.docs.delete(doc);
      endIfIdle(r);
      reject(failure);
    }
  });
}
