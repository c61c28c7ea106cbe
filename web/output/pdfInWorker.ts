// The braille PDF of the export runner, written in a worker of its own when
// the page can start one, so the window keeps answering while a big book is
// written. Elsewhere (tests, a page without workers) it is written in place.
import type { DocumentView } from "../book";
import { ModuleRegistry, translatorRegistry } from "../braille";
import type { ExportContext } from "./context";
import { PdfExporter, type FontLoader } from "./pdfExport";
import type { PdfWorkerReply, PdfWorkerRequest } from "./pdfWorkerProtocol";

/** The worker did not start; the PDF is then written in place. */
class WorkerUnavailable extends Error {}

// The worker registers the standard modules and translators itself, so it can
// stand in only for a context made of those.
function standardContext(ctx: ExportContext): boolean {
  const { translator } = ctx;
  return ctx.modules === ModuleRegistry && translatorRegistry.has(translator.id) && translatorRegistry.get(translator.id) === translator;
}

export async function braillePdf(view: DocumentView, ctx: ExportContext, loadFont: FontLoader): Promise<Uint8Array> {
  if (typeof Worker !== "function" || !standardContext(ctx)) return PdfExporter.export(view, ctx, loadFont);
  try {
    return await inWorker(view, ctx, loadFont);
  } catch (error) {
    if (!(error instanceof WorkerUnavailable)) throw error;
    console.warn("PDF worker unavailable, writing the PDF on the page:", error.message);
    return PdfExporter.export(view, ctx, loadFont);
  }
}

function inWorker(view: DocumentView, ctx: ExportContext, loadFont: FontLoader): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    let worker: Worker;
    try {
      worker = new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module" });
    } catch (error) {
      reject(new WorkerUnavailable(String(error)));
      return;
    }
    let started = false;
    const post = (message: PdfWorkerRequest) => worker.postMessage(message);
    // Messages wait for the worker's script, so the request goes at once.
    post({ kind: "export", view, translatorId: ctx.translator.id, time: ctx.clock().getTime() });
    const end = (outcome: () => void) => {
      worker.terminate();
      outcome();
    };
    worker.onmessage = (event: MessageEvent<PdfWorkerReply>) => {
      const reply = event.data;
      switch (reply.kind) {
        case "ready":
          started = true;
          break;
        case "font":
          loadFont(reply.path).then(
            (bytes) => post({ kind: "font", path: reply.path, bytes }),
            (error: unknown) => post({ kind: "font", path: reply.path, bytes: null, error: String(error) }),
          );
          break;
        case "done":
          end(() => resolve(reply.bytes));
          break;
        case "failed":
          end(() => reject(new Error(reply.message)));
          break;
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end(() => reject(started ? new Error(event.message) : new WorkerUnavailable(event.message || "the worker did not start")));
    };
  });
}
