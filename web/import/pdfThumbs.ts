// The page's side of the thumbnail worker (pdfThumbWorker.ts): one worker for
// every open PDF, started with the first thumbnail asked and let go with the
// last PDF closed. A thumbnail the worker cannot draw answers null, and the
// caller draws it on the page's thread as before.
import type { ThumbReply, ThumbRequest } from "./pdfThumbWorker";

export interface PdfThumbnailer {
  /**
   * The page as a JPEG data URL, or null when the worker could not draw it;
   * rejects once closed.
   */
  thumbnail(page: number): Promise<string | null>;
  close(): void;
}

let worker: Promise<Worker | null> | null = null;
let open = 0;
let lastDoc = 0;
const waiting = new Map<string, (url: string | null) => void>();
/** Workers that failed after they started: their PDFs are drawn on the page's thread. */
const failed = new WeakSet<Worker>();

const CLOSED = "The PDF is closed";
const keyOf = (doc: number, page: number) => `${doc}:${page}`;

function answerAll(url: null) {
  for (const answer of waiting.values()) answer(url);
  waiting.clear();
}

/** Resolves with the worker once it can draw a PDF's text; with null when it cannot. */
function startWorker(): Promise<Worker | null> {
  if (typeof Worker === "undefined") return Promise.resolve(null);
  return new Promise((resolve) => {
    let started: Worker;
    try {
      started = new Worker(new URL("./pdfThumbWorker.ts", import.meta.url), { type: "module" });
    } catch {
      return resolve(null);
    }
    let ready = false;
    started.addEventListener("message", ({ data }: MessageEvent<ThumbReply>) => {
      // pdf.js's parser in the worker says hello too, without a kind.
      if (data?.kind === "ready") {
        ready = true;
        if (data.fonts) return resolve(started);
        started.terminate();
        return resolve(null);
      }
      if (data?.kind !== "thumb") return;
      const key = keyOf(data.doc, data.page);
      const answer = waiting.get(key);
      waiting.delete(key);
      answer?.("url" in data ? data.url : null);
    });
    started.addEventListener("error", () => {
      // A worker that fails is not asked again; the page's thread takes over.
      started.terminate();
      failed.add(started);
      worker = Promise.resolve(null);
      answerAll(null);
      if (!ready) resolve(null);
    });
  });
}

/** Thumbnails of the PDF in `data` (a copy of the file, taken over), opened with `password`. */
export function pdfThumbnailer(data: Uint8Array, password: string | null): PdfThumbnailer {
  const doc = ++lastDoc;
  let source: Uint8Array | null = data;
  let closed = false;
  let opened: Promise<Worker | null> | null = null;
  const send = (w: Worker, message: ThumbRequest, transfer: Transferable[] = []) => w.postMessage(message, transfer);

  const openHere = () => {
    open++;
    worker ??= startWorker();
    return worker.then((w) => {
      if (w && !closed && source) {
        send(w, { kind: "open", doc, data: source, password }, [source.buffer]);
      }
      source = null;
      return closed ? null : w;
    });
  };

  return {
    async thumbnail(page) {
      if (closed) throw new Error(CLOSED);
      opened ??= openHere();
      const w = await opened;
      if (closed) throw new Error(CLOSED);
      if (!w || failed.has(w)) return null;
      return new Promise<string | null>((resolve, reject) => {
        waiting.get(keyOf(doc, page))?.(null);
        waiting.set(keyOf(doc, page), (url) => (closed ? reject(new Error(CLOSED)) : resolve(url)));
        send(w, { kind: "thumb", doc, page });
      });
    },
    close() {
      if (closed) return;
      closed = true;
      source = null;
      if (!opened) return;
      for (const [key, answer] of waiting) {
        if (key.startsWith(`${doc}:`)) {
          waiting.delete(key);
          answer(null);
        }
      }
      const current = worker;
      void opened.then((w) => {
        if (w && !failed.has(w)) w.postMessage({ kind: "close", doc } satisfies ThumbRequest);
        // A web view whose workers cannot draw a PDF's text (no worker) is not asked again.
        if (--open > 0 || worker !== current || !w) return;
        // The last PDF gone: the worker's pdf.js and fonts go with it.
        w.terminate();
        worker = null;
      });
    },
  };
}
