// The braille PDF written off the page's thread: the page hands over the
// scope's rows and the translator's id, and answers the worker's font requests
// through the host. The worker stays for the next export, its code compiled
// and its fonts at hand; exports run one after another, so two at once do not
// hold two books' drawing.
import { registerModules, registerTranslators, resolveTranslator, translatorRegistry } from "../braille";
import { exportContext } from "./context";
import { PDF_FONT_FILES } from "./pdf/fontFiles";
import { EmbossBundleExporter } from "./gcode";
import { PdfExporter } from "./pdfExport";
// In the worker the PDF layer is part of the worker's own script: a chunk of
// its own would import the worker's script again, and the web view would run it twice.
import "./pdf/pdfGen";
import type { PdfWorkerReply, PdfWorkerRequest } from "./pdfWorkerProtocol";

const scope = self as unknown as {
  postMessage(message: PdfWorkerReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<PdfWorkerRequest>) => void): void;
};

registerModules();
registerTranslators();

const asked = new Map<string, { resolve(bytes: Uint8Array): void; reject(error: Error): void }>();
const fonts = new Map<string, Promise<Uint8Array>>();
let queue: Promise<void> = Promise.resolve();

function loadFont(path: string): Promise<Uint8Array> {
  let font = fonts.get(path);
  if (!font) {
    font = new Promise((resolve, reject) => asked.set(path, { resolve, reject }));
    fonts.set(path, font);
    scope.postMessage({ kind: "font", path });
  }
  return font;
}

scope.addEventListener("message", (event) => {
  const message = event.data;
  if (message.kind === "font") {
    const waiting = asked.get(message.path);
    asked.delete(message.path);
    if (message.bytes) {
      waiting?.resolve(message.bytes);
    } else {
      // Asked again by the next export.
      fonts.delete(message.path);
      waiting?.reject(new Error(message.error ?? "font not loaded: " + message.path));
    }
    return;
  }
  const { id } = message;
  queue = queue.then(async () => {
    try {
      const ctx = exportContext(resolveTranslator(message.translatorId, translatorRegistry), { clock: () => new Date(message.time) });
      const { format, view } = message;
      const bytes =
        format.kind === "bundle"
          ? await EmbossBundleExporter.export(view, ctx, { flipX: format.flipX }, loadFont)
          : await PdfExporter.export(view, ctx, loadFont);
      scope.postMessage({ kind: "done", id, bytes }, [bytes.buffer]);
    } catch (error) {
      scope.postMessage({ kind: "failed", id, message: error instanceof Error ? error.message : String(error) });
    }
  });
});

scope.postMessage({ kind: "ready" });
// The fonts travel while the PDF layer loads; a failed one is the layer's to report.
for (const path of Object.values(PDF_FONT_FILES)) loadFont(path).catch(() => {});
