// The braille PDF and the emboss bundle (which holds that PDF), written in a
// worker when the page can start one, so the window keeps answering while a
// big book is written. The page lays the book out (the preview keeps that
// warm) and hands the worker its pages as it asks for them. The worker serves
// the exports in hand and is let go as soon as they are done: one that has
// written a big book holds a hundred megabytes until it ends, and a next
// export on top of that would hold as much again. Starting afresh costs less
// than a second. Elsewhere (tests, a page without workers) the PDF is written
// in place.
import type { DocumentView } from "../book";
import type { ExportContext } from "./context";
import { writeEmbossBundle, type GcodeOptions } from "./gcodeWrite";
import { warmPagination } from "./paginator";
import { braillePdfJob } from "./pdfExport";
import { PAGES_PER_MESSAGE, toWire, type PdfHeader, type PdfWorkerFormat, type PdfWorkerReply, type PdfWorkerRequest, type WirePage } from "./pdfWorkerProtocol";
import { writeBraillePdf, type FontLoader, type PageSource } from "./pdfWrite";

/** How long laying out rows works before it lets the window answer. */
const LAYOUT_SLICE_MS = 25;

/** The worker did not start; the PDF is then written in place. */
class WorkerUnavailable extends Error {}

export function braillePdf(view: DocumentView, ctx: ExportContext, loadFont: FontLoader): Promise<Uint8Array> {
  return inWorkerOrInPlace({ kind: "pdf" }, view, ctx, loadFont, (job) => writeBraillePdf(job.header, job.pages, loadFont));
}

/** The emboss bundle: its PDF, its G-code and the zipping are all the worker's. */
export function embossBundle(view: DocumentView, ctx: ExportContext, options: Required<Pick<GcodeOptions, "flipX">>, loadFont: FontLoader): Promise<Uint8Array> {
  return inWorkerOrInPlace({ kind: "bundle", flipX: options.flipX }, view, ctx, loadFont, (job) => writeEmbossBundle(job.header, job.pages, options, loadFont));
}

interface LaidOut {
  header: PdfHeader;
  pages: PageSource;
  /** The pages of one message to the worker. */
  wire(from: number): WirePage[];
}

async function inWorkerOrInPlace(
  format: PdfWorkerFormat,
  view: DocumentView,
  ctx: ExportContext,
  loadFont: FontLoader,
  inPlace: (job: LaidOut) => Promise<Uint8Array>,
): Promise<Uint8Array> {
  // Laid out here, where the preview keeps the layout of unchanged rows; rows
  // it has not laid out are done first in slices, so the window keeps answering.
  await warmPagination(view, ctx.translator, ctx.modules, LAYOUT_SLICE_MS);
  const { header, pagesFrom } = braillePdfJob(view, ctx);
  const job: LaidOut = {
    header,
    pages: (from) => pagesFrom(from, PAGES_PER_MESSAGE),
    wire: (from) => pagesFrom(from, PAGES_PER_MESSAGE).map(toWire),
  };
  if (typeof Worker !== "function") return inPlace(job);
  try {
    return await pdfWorker.export(format, job, loadFont);
  } catch (error) {
    if (!(error instanceof WorkerUnavailable)) throw error;
    console.warn("PDF worker unavailable, writing on the page:", error.message);
    return inPlace(job);
  }
}

interface Job {
  resolve(bytes: Uint8Array): void;
  reject(error: Error): void;
  wire(from: number): WirePage[];
}

/** The one PDF worker and the exports it has in hand. */
class PdfWorkerClient {
  private worker: Worker | null = null;
  private started = false;
  private readonly jobs = new Map<number, Job>();
  private nextId = 1;
  // Fonts are the same files whoever asks; the latest export's loader answers.
  private loadFont: FontLoader | null = null;

  export(format: PdfWorkerFormat, job: LaidOut, loadFont: FontLoader): Promise<Uint8Array> {
    this.loadFont = loadFont;
    const worker = this.worker ?? this.start();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.jobs.set(id, { resolve, reject, wire: job.wire });
      // Messages wait for the worker's script, so the request goes at once.
      this.post(worker, { kind: "export", id, format, header: job.header });
    });
  }

  /** Whether a worker is running (for tests). */
  get running(): boolean {
    return this.worker !== null;
  }

  private start(): Worker {
    let worker: Worker;
    try {
      worker = new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module" });
    } catch (error) {
      throw new WorkerUnavailable(String(error));
    }
    this.worker = worker;
    this.started = false;
    worker.onmessage = (event: MessageEvent<PdfWorkerReply>) => this.receive(worker, event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      if (worker !== this.worker) return;
      const message = event.message || "the worker did not start";
      this.stop(() => (this.started ? new Error(message) : new WorkerUnavailable(message)));
    };
    return worker;
  }

  private post(worker: Worker, message: PdfWorkerRequest): void {
    worker.postMessage(message);
  }

  private receive(worker: Worker, reply: PdfWorkerReply): void {
    // A message that was on its way when its worker was let go.
    if (worker !== this.worker) return;
    switch (reply.kind) {
      case "ready":
        this.started = true;
        return;
      case "font": {
        const load = this.loadFont ?? (() => Promise.reject(new Error("no font loader")));
        load(reply.path).then(
          (bytes) => this.post(worker, { kind: "font", path: reply.path, bytes }),
          (error: unknown) => this.post(worker, { kind: "font", path: reply.path, bytes: null, error: String(error) }),
        );
        return;
      }
      case "pages": {
        // An export no longer in hand gets no pages, and the worker gives it up.
        const job = this.jobs.get(reply.id);
        let pages: WirePage[] | null = null;
        try {
          pages = job ? job.wire(reply.from) : null;
        } catch (error) {
          this.jobs.delete(reply.id);
          job?.reject(error instanceof Error ? error : new Error(String(error)));
        }
        this.post(worker, { kind: "pages", id: reply.id, from: reply.from, pages });
        return;
      }
      case "done":
      case "failed": {
        const job = this.jobs.get(reply.id);
        this.jobs.delete(reply.id);
        if (reply.kind === "done") job?.resolve(reply.bytes);
        else job?.reject(new Error(reply.message));
        if (this.jobs.size === 0) this.stop();
        return;
      }
    }
  }

  /** Ends the worker; exports still in hand fail with `error`. */
  private stop(error?: () => Error): void {
    this.worker?.terminate();
    this.worker = null;
    this.loadFont = null;
    const jobs = [...this.jobs.values()];
    this.jobs.clear();
    for (const job of jobs) job.reject(error?.() ?? new Error("the PDF worker ended"));
  }
}

const pdfWorker = new PdfWorkerClient();

/** For tests: whether a PDF worker is running. */
export function pdfWorkerRunning(): boolean {
  return pdfWorker.running;
}
