import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { endPdfReader, PAGE_TIME_LIMIT_MS, PageDrawError, readPdf } from "./pdfReader";
import type { ReaderReply, ReaderRequest } from "./pdfReaderWorker";

/** A reader worker the test answers for; it says it is ready at once. */
class FakeWorker {
  static all: FakeWorker[] = [];
  readonly got: ReaderRequest[] = [];
  terminated = false;
  private readonly listeners: ((event: { data: ReaderReply }) => void)[] = [];

  constructor() {
    FakeWorker.all.push(this);
    queueMicrotask(() => this.reply({ kind: "ready" }));
  }

  addEventListener(type: string, listener: (event: { data: ReaderReply }) => void) {
    if (type === "message") this.listeners.push(listener);
  }

  postMessage(message: ReaderRequest) {
    this.got.push(message);
  }

  terminate() {
    this.terminated = true;
  }

  reply(data: ReaderReply) {
    if (!this.terminated) for (const listener of this.listeners) listener({ data });
  }

  /** The kinds and pages of what it was asked, in order. */
  asked(): string[] {
    return this.got.map((m) => ("page" in m ? `${m.kind} ${m.doc}:${m.page}` : `${m.kind} ${m.doc}`));
  }

  lastDrawing(): Extract<ReaderRequest, { kind: "render" | "thumb" }> {
    return this.got.filter((m) => m.kind === "render" || m.kind === "thumb").at(-1) as never;
  }
}

const flush = () => new Promise<void>((r) => setTimeout(r, 0));
const rendered = (id: number): ReaderReply => ({ kind: "rendered", id, pixels: new Uint8ClampedArray(4), width: 1, height: 1, thumbnail: new Blob() });

/** Opens a PDF in the current worker, answering its password question with `password`. */
async function open(password: string | null = null) {
  const opening = readPdf(Uint8Array.of(37, 80, 68, 70), async () => password);
  await flush();
  const worker = FakeWorker.all.at(-1)!;
  const { doc } = worker.got.at(-1) as Extract<ReaderRequest, { kind: "open" }>;
  if (password !== null) {
    worker.reply({ kind: "password", doc, reason: "need" });
    await flush();
  }
  worker.reply({ kind: "opened", doc, pageCount: 3 });
  const pdf = (await opening)!;
  return { ...pdf, id: doc };
}

beforeEach(() => {
  FakeWorker.all = [];
  vi.stubGlobal("Worker", FakeWorker);
});
afterEach(() => {
  endPdfReader();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("PDF reader", () => {
  it("a page that takes too long fails; a fresh worker opens the PDF again, with its password, and draws on", async () => {
    const pdf = await open("secret");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const first = FakeWorker.all[0];
    const slow = pdf.doc.render(1, 200);
    const next = pdf.doc.render(2, 200);
    await vi.advanceTimersByTimeAsync(0);
    // One page at a time: the second waits for the first.
    expect(first.asked()).toEqual([`open ${pdf.id}`, `password ${pdf.id}`, `render ${pdf.id}:1`]);

    const failed = expect(slow).rejects.toEqual(new PageDrawError({ reason: "time", seconds: PAGE_TIME_LIMIT_MS / 1000 }));
    await vi.advanceTimersByTimeAsync(PAGE_TIME_LIMIT_MS);
    await failed;
    expect(first.terminated).toBe(true);
    const fresh = FakeWorker.all[1];
    expect(fresh.got[0]).toMatchObject({ kind: "open", doc: pdf.id, password: "secret" });
    expect(fresh.asked()).toEqual([`open ${pdf.id}`, `render ${pdf.id}:2`]);
    fresh.reply(rendered(fresh.lastDrawing().id));
    await expect(next).resolves.toMatchObject({ image: { width: 1, height: 1 } });
  });

  it("closing a PDF while its page is drawn ends the worker at once; another PDF goes on in a fresh one", async () => {
    const a = await open();
    const b = await open();
    const drawing = a.doc.render(1, 200);
    const waiting = a.doc.thumbnail(2);
    const other = b.doc.thumbnail(1);
    await flush();
    const first = FakeWorker.all[0];
    expect(first.lastDrawing()).toMatchObject({ doc: a.id, page: 1 });

    a.doc.close();
    await expect(drawing).rejects.toThrow("The PDF is closed");
    await expect(waiting).rejects.toThrow("The PDF is closed");
    expect(first.terminated).toBe(true);
    const fresh = FakeWorker.all[1];
    expect(fresh.asked()).toEqual([`open ${b.id}`, `thumb ${b.id}:1`]);
    // The drawing the first worker still sends is not taken for another's.
    first.reply(rendered(first.lastDrawing().id));
    fresh.reply({ kind: "failed", id: fresh.lastDrawing().id, failure: { reason: "memory" } });
    await expect(other).rejects.toEqual(new PageDrawError({ reason: "memory" }));

    // Refused for its memory, the page leaves a worker whose heap still holds it: the next page gets a fresh one.
    expect(fresh.terminated).toBe(true);
    b.doc.close();
    expect(FakeWorker.all).toHaveLength(2);
  });
});
