// The braille PDF written off the page's thread: the page hands over the
// scope's rows and the translator's id, and answers the worker's font requests
// through the host.
import { registerModules, registerTranslators, resolveTranslator, translatorRegistry } from "../braille";
import { exportContext } from "./context";
import { PdfExporter } from "./pdfExport";
import type { PdfWorkerReply, PdfWorkerRequest } from "./pdfWorkerProtocol";

const scope = self as unknown as {
  postMessage(message: PdfWorkerReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<PdfWorkerRequest>) => void): void;
};

registerModules();
registerTranslators();

const fonts = new Map<string, { resolve(bytes: Uint8Array): void; reject(error: Error): void }>();

function loadFont(path: string): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    fonts.set(path, { resolve, reject });
    scope.postMessage({ kind: "font", path });
  });
}

scope.addEventListener("message", (event) => {
  const message = event.data;
  if (message.kind === "font") {
    const waiting = fonts.get(message.path);
    fonts.delete(message.path);
    if (message.bytes) waiting?.resolve(message.bytes);
    else waiting?.reject(new Error(message.error ?? "font not loaded: " + message.path));
    return;
  }
  const ctx = exportContext(resolveTranslator(message.translatorId, translatorRegistry), { clock: () => new Date(message.time) });
  PdfExporter.export(message.view, ctx, loadFont).then(
    (bytes) => scope.postMessage({ kind: "done", bytes }, [bytes.buffer]),
    (error: unknown) => scope.postMessage({ kind: "failed", message: error instanceof Error ? error.message : String(error) }),
  );
});

scope.postMessage({ kind: "ready" });
