// The page's side of the thumbnail worker, against a stand-in worker the test answers.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ThumbReply, ThumbRequest } from "./pdfThumbWorker";

type Listener = (event: { data: unknown }) => void;

class FakeWorker {
  static made: FakeWorker[] = [];
  sent: ThumbRequest[] = [];
  transferred: unknown[] = [];
  terminated = false;
  listeners: Record<string, Listener[]> = {};
  constructor() {
    FakeWorker.made.push(this);
  }
  addEventListener(type: string, listener: Listener) {
    (this.listeners[type] ??= []).push(listener);
  }
  postMessage(message: ThumbRequest, transfer: unknown[] = []) {
    this.sent.push(message);
    this.transferred.push(...transfer);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: ThumbReply | object) {
    for (const listener of this.listeners.message ?? []) listener({ data });
  }
  fail() {
    for (const listener of this.listeners.error ?? []) listener({ data: null });
  }
}

const flush = () => new Promise<void>((r) => setTimeout(r, 0));
const file = () => new Uint8Array([37, 80, 68, 70]);

// The module keeps its worker, and what it learnt of the web view, between PDFs: a fresh one for each test.
let pdfThumbnailer: typeof import("./pdfThumbs").pdfThumbnailer;
beforeEach(async () => {
  vi.resetModules();
  ({ pdfThumbnailer } = await import("./pdfThumbs"));
});

afterEach(() => {
  vi.unstubAllGlobals();
  FakeWorker.made = [];
});

describe("PDF thumbnails in a worker", () => {
  it("hands the file and password over once, answers each page from its reply, and lets the worker go with the last PDF", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const one = pdfThumbnailer(file(), "kůň");
    const two = pdfThumbnailer(file(), null);
    const first = one.thumbnail(1);
    await flush();
    const worker = FakeWorker.made[0]!;
    // pdf.js's parser in the worker greets in its own words; that is not our ready.
    worker.reply({ sourceName: "worker", targetName: "main", action: "ready" });
    worker.reply({ kind: "ready", fonts: true });
    const second = two.thumbnail(2);
    const third = one.thumbnail(3);
    await flush();
    expect(FakeWorker.made).toHaveLength(1);
    const [openOne, openTwo] = worker.sent.filter((m) => m.kind === "open");
    expect(openOne).toMatchObject({ kind: "open", password: "kůň" });
    expect(openTwo).toMatchObject({ kind: "open", password: null });
    expect(worker.transferred).toHaveLength(2);
    const asked = (doc: number) => worker.sent.flatMap((m) => (m.kind === "thumb" && m.doc === doc ? [m.page] : []));
    expect([asked(openOne!.doc), asked(openTwo!.doc)]).toEqual([[1, 3], [2]]);
    const docOf = (m: ThumbRequest) => m.doc;
    worker.reply({ kind: "thumb", doc: docOf(openTwo!), page: 2, url: "data:two" });
    worker.reply({ kind: "thumb", doc: docOf(openOne!), page: 3, error: "broken page" });
    worker.reply({ kind: "thumb", doc: docOf(openOne!), page: 1, url: "data:one" });
    expect(await Promise.all([first, second, third])).toEqual(["data:one", "data:two", null]);

    one.close();
    await flush();
    expect(worker.terminated).toBe(false);
    expect(worker.sent.at(-1)).toEqual({ kind: "close", doc: docOf(openOne!) });
    await expect(one.thumbnail(4)).rejects.toThrow();
    two.close();
    await flush();
    expect(worker.terminated).toBe(true);
  });

  it("closing while a page is being drawn rejects it instead of drawing it elsewhere", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const pdf = pdfThumbnailer(file(), null);
    const asked = pdf.thumbnail(1);
    await flush();
    FakeWorker.made[0]!.reply({ kind: "ready", fonts: true });
    await flush();
    pdf.close();
    await expect(asked).rejects.toThrow();
  });

  it("answers null, for the page's thread to draw, where the worker cannot draw a PDF's text", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const noFonts = pdfThumbnailer(file(), null);
    const asked = noFonts.thumbnail(1);
    await flush();
    FakeWorker.made[0]!.reply({ kind: "ready", fonts: false });
    expect(await asked).toBeNull();
    expect(FakeWorker.made[0]!.terminated).toBe(true);
    noFonts.close();
    await flush();
    // Such a web view is not asked again.
    expect(await pdfThumbnailer(file(), null).thumbnail(1)).toBeNull();
    expect(FakeWorker.made).toHaveLength(1);
  });

  it("answers null for the pages waiting on a worker that fails, and does not start it again", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const failing = pdfThumbnailer(file(), null);
    const waiting = failing.thumbnail(1);
    await flush();
    const worker = FakeWorker.made[0]!;
    worker.reply({ kind: "ready", fonts: true });
    await flush();
    worker.fail();
    expect(await waiting).toBeNull();
    expect(worker.terminated).toBe(true);
    expect(await failing.thumbnail(2)).toBeNull();
    expect(await pdfThumbnailer(file(), null).thumbnail(1)).toBeNull();
    expect(FakeWorker.made).toHaveLength(1);
    failing.close();
  });
});
