// The braille PDF and the emboss bundle (which holds that PDF), written in a
// worker when the page can start one, so the window keeps answering while a big book is written. One worker
// serves export after export: starting one costs its script, its compiled code
// and its fonts again. It is let go once no export has asked for it for a
// while, as a worker that has written a big book holds much memory. Elsewhere
// (tests, a page without workers) the PDF is written in place.
import type { DocumentView } from "../book";
import { ModuleRegistry, translatorRegistry } from "../braille";
import type { ExportContext } from "./context";
import { EmbossBundleExporter, type GcodeOptions } from "./gcode";
import { PdfExporter, type FontLoader } from "./pdfExport";
import type { PdfWorkerFormat, PdfWorkerReply, PdfWorkerRequest } from "./pdfWorkerProtocol";

/** How long the worker stays without an export before it is let go. */
export const PDF_WORKER_IDLE_MS = 60_000;

/** The worker did not start; the PDF is then written in place. */
class WorkerUnavailable extends Error {}

// The worker registers the standard modules and translators itself, so it can
// stand in only for a context made of those.
function standardContext(ctx: ExportContext): boolean {
  const { translator } = ctx;
  return ctx.modules === ModuleRegistry && translatorRegistry.has(translator.id) && translatorRegistry.get(translator.id) === translator;
}

export function braillePdf(view: DocumentView, ctx: ExportContext, loadFont: FontLoader): Promise<Uint8Array> {
  return inWorkerOrInPlace({ kind: "pdf" }, view, ctx, loadFont, () => PdfExporter.export(view, ctx, loadFont));
}

/** The emboss bundle: its PDF, its G-code and the zipping are all the worker's. */
export function embossBundle(view: DocumentView, ctx: ExportContext, options: Required<Pick<GcodeOptions, "flipX">>, loadFont: FontLoader): Promise<Uint8Array> {
  return inWorkerOrInPlace({ kind: "bundle", flipX: options.flipX }, view, ctx, loadFont, () => EmbossBundleExporter.export(view, ctx, options, loadFont));
}

async function inWorkerOrInPlace(
  format: PdfWorkerFormat,
  view: DocumentView,
  ctx: ExportContext,
  loadFont: FontLoader,
  inPlace: () => Promise<Uint8Array>,
): Promise<Uint8Array> {
  if (typeof Worker !== "function" || !standardContext(ctx)) return inPlace();
  try {
    return await pdfWorker.export(format, view, ctx, loadFont);
  } catch (error) {
    if (!(error instanceof WorkerUnavailable)) throw error;
    console.warn("PDF worker unavailable, writing on the page:", error.message);
    return inPlace();
  }
}

interface Job {
  resolve(bytes: Uint8Array): void;
  reject(error: Error): void;
}

/** The one PDF worker and the exports it has in hand. */
class PdfWorkerClient {
  private worker: Worker | null = null;
  private started = false;
  private readonly jobs = new Map<number, Job>();
  private nextId = 1;
  private idleTimer: ReturnType<typeof setTimeout> | null = null;
  // Fonts are the same files whoever asks; the latest export's loader answers.
  private loadFont: FontLoader | null = null;

  export(format: PdfWorkerFormat, view: DocumentView, ctx: ExportContext, loadFont: FontLoader): Promise<Uint8Array> {
    this.loadFont = loadFont;
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
    const worker = this.worker ?? this.start();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.jobs.set(id, { resolve, reject });
      // Messages wait for the worker's script, so the request goes at once.
      this.post(worker, { kind: "export", id, format, view, translatorId: ctx.translator.id, time: ctx.clock().getTime() });
    });
  }

  /** Whether a worker is kept (for tests). */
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
      const message = event.message || "the worker did not start";
      this.stop(() => (this.started ? new Error(message) : new WorkerUnavailable(message)));
    };
    return worker;
  }

  private post(worker: Worker, message: PdfWorkerRequest): void {
    worker.postMessage(message);
  }

  private receive(worker: Worker, reply: PdfWorkerReply): void {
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
      case "done":
      case "failed": {
        const job = this.jobs.get(reply.id);
        this.jobs.delete(reply.id);
        if (reply.kind === "done") job?.resolve(reply.bytes);
        else job?.reject(new Error(reply.message));
        if (this.jobs.size === 0) this.idleTimer = setTimeout(() => this.stop(), PDF_WORKER_IDLE_MS);
        return;
      }
    }
  }

  /** Ends the worker; exports still in hand fail with `error`. */
  private stop(error?: () => Error): void {
    if (this.idleTimer !== null) clearTimeout(this.idleTimer);
    this.idleTimer = null;
    this.worker?.terminate();
    this.worker = null;
    this.loadFont = null;
    const jobs = [...this.jobs.values()];
    this.jobs.clear();
    for (const job of jobs) job.reject(error?.() ?? new Error("the PDF worker ended"));
  }
}

const pdfWorker = new PdfWorkerClient();

/** For tests: whether the PDF worker is kept. */
export function pdfWorkerRunning(): boolean {
  return pdfWorker.running;
}
