// The page's side of the PDF worker, against a stand-in worker the test answers.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import { exportContext } from "./context";
import { PDF_WORKER_IDLE_MS, braillePdf, embossBundle, pdfWorkerRunning } from "./pdfInWorker";
import type { PdfWorkerReply, PdfWorkerRequest } from "./pdfWorkerProtocol";
import { row, view } from "./testFixtures";
import { nodeFontLoader } from "./testTools";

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
  // Let the kept worker go, so each test starts without one.
  if (vi.isFakeTimers()) vi.advanceTimersByTime(PDF_WORKER_IDLE_MS);
  expect(pdfWorkerRunning()).toBe(false);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  FakeWorker.made = [];
});

describe("the PDF worker", () => {
  const doc = view([row("raw", "⠁⠃")]);

  it("serves export after export, the PDF and the bundle alike, and answers its font requests", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const loadFont = vi.fn(async (path: string) => bytes(path.length));
    const first = braillePdf(doc, ctx, loadFont);
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready" });
    worker.reply({ kind: "font", path: "/font/A.ttf" });
    await flush();
    expect(worker.sent.find((m) => m.kind === "font")).toEqual({ kind: "font", path: "/font/A.ttf", bytes: bytes(11) });

    const second = embossBundle(doc, ctx, { flipX: false }, loadFont);
    const [a, b] = worker.exports();
    expect(a).toMatchObject({ format: { kind: "pdf" }, translatorId: "cs", time: Date.UTC(2024, 0, 2) });
    expect(b).toMatchObject({ format: { kind: "bundle", flipX: false } });
    // Answers come by number, in whatever order.
    worker.reply({ kind: "done", id: (b as { id: number }).id, bytes: bytes(2) });
    worker.reply({ kind: "done", id: (a as { id: number }).id, bytes: bytes(1) });
    expect(await first).toEqual(bytes(1));
    expect(await second).toEqual(bytes(2));

    const third = braillePdf(doc, ctx, loadFont);
    worker.reply({ kind: "done", id: (worker.exports()[2] as { id: number }).id, bytes: bytes(3) });
    expect(await third).toEqual(bytes(3));
    expect(FakeWorker.made).toHaveLength(1);
    expect(worker.terminated).toBe(false);
  });

  it("is let go once idle, and a later export starts another", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const first = braillePdf(doc, ctx, nodeFontLoader);
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready" });
    worker.reply({ kind: "done", id: (worker.exports()[0] as { id: number }).id, bytes: bytes(1) });
    await first;
    vi.advanceTimersByTime(PDF_WORKER_IDLE_MS - 1);
    expect(worker.terminated).toBe(false);
    vi.advanceTimersByTime(1);
    expect(worker.terminated).toBe(true);
    expect(pdfWorkerRunning()).toBe(false);

    const next = braillePdf(doc, ctx, nodeFontLoader);
    const another = FakeWorker.made[1]!;
    another.reply({ kind: "done", id: (another.exports()[0] as { id: number }).id, bytes: bytes(2) });
    expect(await next).toEqual(bytes(2));
  });

  it("fails the exports in hand when it breaks, and the next export starts afresh", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const a = braillePdf(doc, ctx, nodeFontLoader);
    const b = braillePdf(doc, ctx, nodeFontLoader);
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready" });
    worker.reply({ kind: "failed", id: (worker.exports()[0] as { id: number }).id, message: "no room" });
    await expect(a).rejects.toThrow("no room");
    worker.fail("out of memory");
    await expect(b).rejects.toThrow("out of memory");
    expect(worker.terminated).toBe(true);

    const c = braillePdf(doc, ctx, nodeFontLoader);
    expect(FakeWorker.made).toHaveLength(2);
    FakeWorker.made[1]!.reply({ kind: "done", id: (FakeWorker.made[1]!.exports()[0] as { id: number }).id, bytes: bytes(7) });
    expect(await c).toEqual(bytes(7));
  });

  it("writes the PDF in place when the worker cannot start", async () => {
    vi.useRealTimers(); // the PDF layer yields to timers while it writes
    vi.stubGlobal("Worker", FakeWorker);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const pdf = braillePdf(doc, ctx, nodeFontLoader);
    FakeWorker.made[0]!.fail("");
    const written = await pdf;
    expect(new TextDecoder().decode(written.subarray(0, 5))).toBe("%PDF-");
    expect(warn).toHaveBeenCalledWith("PDF worker unavailable, writing on the page:", "the worker did not start");
  });
});
