// The page's side of the PDF worker, against a stand-in worker the test answers.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import { exportContext } from "./context";
import { EmbossBundleExporter } from "./gcode";
import { PdfExporter } from "./pdfExport";
import { braillePdf, embossBundle, pdfWorkerRunning } from "./pdfInWorker";
import type { PdfWorkerReply, PdfWorkerRequest, WirePage } from "./pdfWorkerProtocol";
import { row, view } from "./fixtures.testing";
import { nodeFontLoader } from "./tools.testing";

class FakeWorker {
  static made: FakeWorker[] = [];
  sent: PdfWorkerRequest[] = [];
  terminated = false;
  onmessage: ((event: { data: PdfWorkerReply }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: PdfWorkerRequest) {
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: PdfWorkerReply) {
    this.onmessage?.({ data });
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault() {} });
  }
  exports() {
    return this.sent.filter((m) => m.kind === "export");
  }
}

const flush = () => vi.advanceTimersByTimeAsync(0);
const bytes = (...values: number[]) => new Uint8Array(values);

let ctx: ReturnType<typeof exportContext>;
beforeAll(() => {
  registerTranslators();
  registerModules();
  ctx = exportContext(translatorRegistry.get("cs"), { clock: () => new Date(Date.UTC(2024, 0, 2)) });
});

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  // Every test's exports are done, so no worker is left.
  expect(pdfWorkerRunning()).toBe(false);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  FakeWorker.made = [];
});

describe("the PDF worker", () => {
  const doc = view([row("raw", "⠁⠃"), row("source-note", "ab"), row("page-break", ""), row("raw", "⠉")]);

  it("serves the exports in hand, the PDF and the bundle alike, with the pages it asks for and the fonts, and is let go once they are done", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const loadFont = vi.fn(async (path: string) => bytes(path.length));
    const first = braillePdf(doc, ctx, loadFont);
    await flush(); // the rows are laid out first
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready" });
    worker.reply({ kind: "font", path: "/font/A.ttf" });
    await flush();
    expect(worker.sent.find((m) => m.kind === "font")).toEqual({ kind: "font", path: "/font/A.ttf", bytes: bytes(11) });

    const second = embossBundle(doc, ctx, { flipX: false }, loadFont);
    await flush(); // the rows are laid out first
    const [a, b] = worker.exports();
    expect(a).toMatchObject({ format: { kind: "pdf" }, header: { title: "Test", time: Date.UTC(2024, 0, 2), pageCount: 2, landscape: true } });
    expect(new Map(a!.header.hints).get("⠁")).toBe("a");
    expect(b).toMatchObject({ format: { kind: "bundle", flipX: false } });
    // The book's rows never travel: the worker is handed laid-out pages, the footer made.
    expect(JSON.stringify(a)).not.toContain("source-note");
    worker.reply({ kind: "pages", id: a!.id, from: 1 });
    expect(worker.sent.at(-1)).toEqual({ kind: "pages", id: a!.id, from: 1, pages: [{ blocks: [{ itemType: "raw", lines: ["⠉"] }] }] });
    worker.reply({ kind: "pages", id: a!.id, from: 0 });
    const [page] = (worker.sent.at(-1) as { pages: WirePage[] }).pages;
    expect(page!.blocks).toEqual([{ itemType: "raw", lines: ["⠁⠃"] }]);
    expect(page!.footer).toMatch(/^⠁⠃⠀+⠼⠁$/);

    // Answers come by number, in whatever order; the worker stays while an export is in hand.
    worker.reply({ kind: "done", id: b!.id, bytes: bytes(2) });
    expect(worker.terminated).toBe(false);
    // A run asked ahead for an export that has ended gets no pages.
    worker.reply({ kind: "pages", id: b!.id, from: 16 });
    expect(worker.sent.at(-1)).toEqual({ kind: "pages", id: b!.id, from: 16, pages: null });
    worker.reply({ kind: "done", id: a!.id, bytes: bytes(1) });
    expect(await first).toEqual(bytes(1));
    expect(await second).toEqual(bytes(2));
    expect(worker.terminated).toBe(true);
    expect(pdfWorkerRunning()).toBe(false);

    // The next export starts another; a late message of the one let go changes nothing.
    const third = braillePdf(doc, ctx, loadFont);
    await flush(); // the rows are laid out first
    const another = FakeWorker.made[1]!;
    worker.reply({ kind: "failed", id: a!.id, message: "late" });
    expect(another.terminated).toBe(false);
    another.reply({ kind: "done", id: another.exports()[0]!.id, bytes: bytes(3) });
    expect(await third).toEqual(bytes(3));
  });

  it("fails the exports in hand when it breaks, and the next export starts afresh", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const a = braillePdf(doc, ctx, nodeFontLoader);
    const b = braillePdf(doc, ctx, nodeFontLoader);
    await flush(); // the rows are laid out first
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready" });
    worker.reply({ kind: "failed", id: worker.exports()[0]!.id, message: "no room" });
    await expect(a).rejects.toThrow("no room");
    worker.fail("out of memory");
    await expect(b).rejects.toThrow("out of memory");
    expect(worker.terminated).toBe(true);

    const c = braillePdf(doc, ctx, nodeFontLoader);
    await flush(); // the rows are laid out first
    expect(FakeWorker.made).toHaveLength(2);
    FakeWorker.made[1]!.reply({ kind: "done", id: FakeWorker.made[1]!.exports()[0]!.id, bytes: bytes(7) });
    expect(await c).toEqual(bytes(7));
  });

  it("writes the PDF in place when the worker cannot start", async () => {
    vi.useRealTimers(); // the PDF layer yields to timers while it writes
    vi.stubGlobal("Worker", FakeWorker);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const pdf = braillePdf(doc, ctx, nodeFontLoader);
    await new Promise((resolve) => setTimeout(resolve, 0)); // the rows are laid out first
    FakeWorker.made[0]!.fail("");
    const written = await pdf;
    expect(new TextDecoder().decode(written.subarray(0, 5))).toBe("%PDF-");
    expect(warn).toHaveBeenCalledWith("PDF worker unavailable, writing on the page:", "the worker did not start");
  });
});

// The real worker script, run on this thread behind a stand-in for the worker
// boundary that copies every message as the boundary does.
const workerScope = vi.hoisted(() => {
  const listeners: ((event: { data: unknown }) => void)[] = [];
  return {
    listeners,
    page: null as null | { onmessage: ((event: { data: unknown }) => void) | null },
    addEventListener(_type: string, listener: (event: { data: unknown }) => void) {
      listeners.push(listener);
    },
    postMessage(message: unknown) {
      const data = structuredClone(message);
      setImmediate(() => workerScope.page?.onmessage?.({ data }));
    },
  };
});

class LoopbackWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: unknown = null;
  // As in a real worker, messages wait for the script.
  private readonly loaded = import("./pdfWorker");
  constructor() {
    workerScope.page = this;
  }
  postMessage(message: unknown) {
    const data = structuredClone(message);
    void this.loaded.then(() => setImmediate(() => workerScope.listeners.forEach((l) => l({ data }))));
  }
  terminate() {
    workerScope.page = null;
  }
}

describe("the PDF worker's script", () => {
  it("writes the same PDF and bundle as the page would, for a book of many runs of pages", async () => {
    vi.useRealTimers();
    vi.stubGlobal("self", workerScope);
    vi.stubGlobal("Worker", LoopbackWorker);
    const rows = Array.from({ length: 40 }, (_, i) => [row("heading2", "⠓⠁"), row("raw", "⠼⠁⠃⠀⠉⠙"), row("source-note", `s ${i}`), row("page-break", "")]).flat();
    const book = view(rows, { name: "Sbírka" });
    const loadFont = (path: string) => nodeFontLoader(path);
    const local = await PdfExporter.export(book, ctx, loadFont);
    const localBundle = await EmbossBundleExporter.export(book, ctx, { flipX: true }, loadFont);
    expect(await braillePdf(book, ctx, loadFont)).toEqual(local);
    expect(await embossBundle(book, ctx, { flipX: true }, loadFont)).toEqual(localBundle);
    expect(local.length).toBeGreaterThan(1000);
  });
});
