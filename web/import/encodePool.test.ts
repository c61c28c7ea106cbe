// The encode workers, against stand-in workers the test answers: what goes to
// them, and that ending them lets go of the workers and of what they were doing.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EncodeReply, EncodeRequest } from "./encodeWorker";
import type { EncodedImage } from "./images";

type Listener = (event: { data: unknown }) => void;

class FakeWorker {
  static made: FakeWorker[] = [];
  sent: EncodeRequest[] = [];
  transferred: unknown[] = [];
  terminated = false;
  listeners: Record<string, Listener[]> = {};
  constructor() {
    FakeWorker.made.push(this);
    queueMicrotask(() => this.reply({ kind: "ready" }));
  }
  addEventListener(type: string, listener: Listener) {
    (this.listeners[type] ??= []).push(listener);
  }
  postMessage(message: EncodeRequest, transfer: unknown[] = []) {
    this.sent.push(message);
    this.transferred.push(...transfer);
  }
  terminate() {
    this.terminated = true;
  }
  reply(data: EncodeReply) {
    for (const listener of this.listeners.message ?? []) listener({ data });
  }
}

const flush = () => new Promise<void>((r) => setTimeout(r, 0));
const stored = (mime: "image/png" | "image/jpeg", width: number, height: number): EncodedImage => ({
  bytes: Uint8Array.of(7),
  mime,
  width,
  height,
});

let pool: typeof import("./encodePool");
beforeEach(async () => {
  vi.resetModules();
  vi.stubGlobal("Worker", FakeWorker);
  vi.stubGlobal("OffscreenCanvas", class {});
  pool = await import("./encodePool");
});

afterEach(() => {
  vi.unstubAllGlobals();
  FakeWorker.made = [];
});

describe("encode workers", () => {
  it("a page's bitmap is handed over, not lent, and its answer settles the page", async () => {
    const bitmap = { width: 4, height: 2 } as ImageBitmap;
    const encoding = pool.encodePage({ bitmap, width: 4, height: 2 });
    await flush();
    const worker = FakeWorker.made.find((w) => w.sent.length > 0)!;
    expect(worker.sent).toEqual([{ id: 1, kind: "page", bitmap }]);
    expect(worker.transferred).toEqual([bitmap]);
    worker.reply({ kind: "encoded", id: 1, index: 0, ...stored("image/png", 4, 2) });
    await expect(encoding).resolves.toEqual(stored("image/png", 4, 2));
  });

  it.each([
    ["a small PNG", stored("image/png", 1000, 1200), true],
    ["a large JPEG", stored("image/jpeg", 1654, 2339), true],
    ["a large PNG", stored("image/png", 1654, 2339), false],
  ])("a whole page from %s is %s", async (_name, page, reused) => {
    const [whole] = pool.encodeRegions(page, null);
    await flush();
    const sent = FakeWorker.made.flatMap((w) => w.sent);
    if (reused) {
      await expect(whole).resolves.toBe(page);
      expect(sent).toEqual([]);
    } else {
      expect(sent).toEqual([{ id: 1, kind: "regions", page, rects: [[0, 0, 1654, 2339]] }]);
    }
  });

  it("bytes let go are handed over to a worker, each buffer once, to end with it", async () => {
    const encoding = pool.encodePage({ bitmap: {} as ImageBitmap, width: 4, height: 2 });
    await flush();
    const worker = FakeWorker.made.find((w) => w.sent.length > 0)!;
    worker.reply({ kind: "encoded", id: 1, index: 0, ...stored("image/png", 4, 2) });
    const page = await encoding;
    pool.letGoOfImages([page, { ...page }]);
    await flush();
    const first = FakeWorker.made[0]!;
    expect(first.sent.at(-1)).toEqual({ kind: "drop" });
    expect(first.transferred.filter((t) => t === page.bytes.buffer)).toHaveLength(1);
  });

  it("ending them terminates every worker and fails what they were still encoding; the next request starts new ones", async () => {
    const regions = pool.encodeRegions(stored("image/png", 300, 200), [[0, 0, 20, 20], [20, 0, 20, 20]]);
    await flush();
    const first = FakeWorker.made.slice();
    first.find((w) => w.sent.length > 0)!.reply({ kind: "encoded", id: 1, index: 0, ...stored("image/png", 20, 20) });
    const outcome = Promise.allSettled(regions);
    pool.endEncoders();
    await flush();
    expect(first.every((w) => w.terminated)).toBe(true);
    const [done, stopped] = await outcome;
    expect(done).toMatchObject({ status: "fulfilled", value: { width: 20 } });
    expect(stopped).toMatchObject({ status: "rejected", reason: new Error("The image encoder stopped") });

    void pool.encodePage({ bitmap: {} as ImageBitmap, width: 1, height: 1 });
    await flush();
    expect(FakeWorker.made.length).toBe(first.length * 2);
  });
});
