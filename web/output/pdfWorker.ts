// The braille PDF written off the page's thread: the page lays the book out
// and hands over its pages a run at a time as they are asked for, and answers
// the worker's font requests through the host. Exports in hand run one after
// another, so two at once do not hold two PDFs.
import { writeEmbossBundle } from "./gcodeWrite";
import { PDF_FONT_FILES } from "./pdf/fontFiles";
import { writeBraillePdf, type PageSource } from "./pdfWrite";
// In the worker the PDF layer is part of the worker's own script: a chunk of
// its own would import the worker's script again, and the web view would run it twice.
import "./pdf/layer";
import { PAGES_PER_MESSAGE, fromWire, type PageToDraw, type PdfHeader, type PdfWorkerReply, type PdfWorkerRequest, type WirePage } from "./pdfWorkerProtocol";

const scope = self as unknown as {
  postMessage(message: PdfWorkerReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<PdfWorkerRequest>) => void): void;
};

const asked = new Map<string, { resolve(bytes: Uint8Array): void; reject(error: Error): void }>();
const fonts = new Map<string, Promise<Uint8Array>>();
// The page's answers to the runs of pages asked for, by export and first page.
const runs = new Map<string, { resolve(pages: WirePage[] | null): void }>();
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

function askPages(id: number, from: number): Promise<WirePage[] | null> {
  return new Promise((resolve) => {
    runs.set(`${id}/${from}`, { resolve });
    scope.postMessage({ kind: "pages", id, from });
  });
}

/** Runs asked for ahead of the one being drawn: the page's thread may be slow to answer on a busy machine. */
const RUNS_AHEAD = 3;

/**
 * The export's pages from the page, the next runs asked for while this one
 * is drawn, so the page's answers and the drawing overlap; a few runs are
 * held at a time, never the book.
 */
function pagesOf(id: number, header: PdfHeader): PageSource {
  const asked = new Map<number, Promise<WirePage[] | null>>();
  const ask = (from: number) => {
    if (from < header.pageCount && !asked.has(from)) asked.set(from, askPages(id, from));
  };
  return async (from) => {
    ask(from);
    for (let k = 1; k <= RUNS_AHEAD; k++) ask(from + k * PAGES_PER_MESSAGE);
    const pages = await asked.get(from)!;
    asked.delete(from);
    if (pages === null) throw new Error("the pages did not come");
    return pages.map(fromWire) satisfies PageToDraw[];
  };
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
  if (message.kind === "pages") {
    const key = `${message.id}/${message.from}`;
    runs.get(key)?.resolve(message.pages);
    runs.delete(key);
    return;
  }
  const { id, format, header } = message;
  queue = queue.then(async () => {
    try {
      const pages = pagesOf(id, header);
      const bytes =
        format.kind === "bundle"
          ? await writeEmbossBundle(header, pages, { flipX: format.flipX }, loadFont)
          : await writeBraillePdf(header, pages, loadFont);
      scope.postMessage({ kind: "done", id, bytes }, [bytes.buffer]);
    } catch (error) {
      scope.postMessage({ kind: "failed", id, message: error instanceof Error ? error.message : String(error) });
    } finally {
      // A run asked ahead and never taken.
      for (const key of [...runs.keys()]) if (key.startsWith(`${id}/`)) runs.delete(key);
    }
  });
});

scope.postMessage({ kind: "ready" });
// The fonts of the hint letters travel while the PDF layer loads; a failed one is the layer's to report.
for (const path of [PDF_FONT_FILES.regular, PDF_FONT_FILES.bold]) loadFont(path).catch(() => {});
