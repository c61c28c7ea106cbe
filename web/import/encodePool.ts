// Crops and whole pages encoded by a few workers side by side, so creating
// many documents uses more than one core and leaves the page's thread free.
// A page's bitmap is lent to the least busy worker (handed over and back
// without a copy), which cuts its regions and encodes them itself: handing cut
// regions to other workers meant copying each into a bitmap of its own first.
// Where workers cannot run, the page does the work itself.
import type { TaskRect } from "./geometry";
import { cropImage, encodeWholeImage, lendBitmap, type DecodedImage, type EncodedImage } from "./images";
import type { EncodeReply, EncodeRequest } from "./encodeWorker";

const WORKERS = Math.max(1, Math.min(6, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

type PageReply = Extract<EncodeReply, { kind: "page" }>;
type RegionReply = Extract<EncodeReply, { kind: "region" }>;

/** A page sent to a worker: its bitmap comes back first, then each region. */
interface Job {
  page(reply: PageReply): void;
  region(reply: RegionReply): void;
  fail(failure: Error): void;
  /** Regions not yet answered. */
  left: number;
}

interface Encoder {
  worker: Worker;
  /** Regions sent and not yet answered. */
  load: number;
  jobs: Map<number, Job>;
}

let pool: Promise<Encoder[]> | null = null;
let lastId = 0;

/** Resolves once the worker's script runs; rejects when it cannot start. */
function startEncoder(): Promise<Encoder> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./encodeWorker.ts", import.meta.url), { type: "module" });
    const encoder: Encoder = { worker, load: 0, jobs: new Map() };
    const onReady = ({ data }: MessageEvent<EncodeReply>) => {
      if (data.kind !== "ready") return;
      worker.removeEventListener("message", onReady);
      worker.addEventListener("message", ({ data }: MessageEvent<EncodeReply>) => {
        if (data.kind === "ready") return;
        const job = encoder.jobs.get(data.id);
        if (!job) return;
        if (data.kind === "page") {
          // A page that could not be cut has no regions coming.
          if (data.error !== undefined) {
            encoder.load -= job.left;
            encoder.jobs.delete(data.id);
          }
          job.page(data);
          return;
        }
        encoder.load--;
        if (--job.left === 0) encoder.jobs.delete(data.id);
        job.region(data);
      });
      resolve(encoder);
    };
    worker.addEventListener("message", onReady);
    worker.addEventListener("error", (event) => {
      event.preventDefault?.();
      worker.terminate();
      const failure = new Error(`The image encoder stopped: ${event.message}`);
      reject(failure);
      // Its jobs fail; the next ones go to the workers left.
      for (const job of encoder.jobs.values()) job.fail(failure);
      encoder.jobs.clear();
      void pool?.then((all) => {
        const at = all.indexOf(encoder);
        if (at >= 0) all.splice(at, 1);
      });
    });
  });
}

/** The encoders, started on first use; none where workers cannot run. */
function encoders(): Promise<Encoder[]> {
  pool ??= (async () => {
    if (typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined") return [];
    const started = await Promise.allSettled(Array.from({ length: WORKERS }, startEncoder));
    return started.flatMap((s) => (s.status === "fulfilled" ? [s.value] : []));
  })();
  return pool;
}

const leastBusy = (all: Encoder[]) => all.reduce((a, b) => (b.load < a.load ? b : a));

interface Settle {
  resolve(image: EncodedImage): void;
  reject(failure: unknown): void;
}

/** Lends the page to a worker; answers once the page is back, while its regions are still being encoded. */
function sendPage(all: Encoder[], image: DecodedImage, rects: TaskRect[], settle: Settle[]): Promise<void> {
  return lendBitmap(image, (page) => {
    // Encoders may have stopped while the bitmap was away.
    if (all.length === 0) return Promise.reject(new Error("The image encoder stopped"));
    const encoder = leastBusy(all);
    const id = ++lastId;
    return new Promise((resolve, reject) => {
      const job: Job = {
        left: rects.length,
        page: (reply) => {
          resolve({ bitmap: reply.page, result: undefined });
          if (reply.error !== undefined) for (const s of settle) s.reject(new Error(reply.error));
        },
        region: (reply) => {
          if ("error" in reply) settle[reply.index].reject(new Error(reply.error));
          else settle[reply.index].resolve({ bytes: reply.bytes, mime: reply.mime, width: reply.width, height: reply.height });
        },
        fail: (failure) => {
          reject(failure);
          for (const s of settle) s.reject(failure);
        },
      };
      encoder.jobs.set(id, job);
      encoder.load += rects.length;
      const request: EncodeRequest = { id, page, rects };
      encoder.worker.postMessage(request, [page]);
    });
  });
}

/**
 * The page's regions encoded as `cropImage` makes them, in order: the task
 * rectangles, or the whole page as `encodeWholeImage` makes it when there are none.
 */
export function encodeRegions(image: DecodedImage, rects: readonly TaskRect[] | null): Promise<EncodedImage>[] {
  const regions: TaskRect[] = rects ? [...rects] : [[0, 0, image.width, image.height]];
  const settle: Settle[] = [];
  const encoded = regions.map((): Promise<EncodedImage> => new Promise((resolve, reject) => settle.push({ resolve, reject })));
  void encoders()
    .then((all) => {
      if (all.length > 0) return sendPage(all, image, regions, settle);
      regions.forEach((rect, i) => {
        (rects ? cropImage(image, rect) : encodeWholeImage(image)).then(settle[i].resolve, settle[i].reject);
      });
    })
    // A settled region ignores a later failure.
    .catch((failure: unknown) => settle.forEach((s) => s.reject(failure)));
  return encoded;
}
