// Pages and crops encoded by a few workers side by side, so an import uses
// more than one core and leaves the page's thread free. A page's bitmap is
// handed over to a worker, which encodes it as the page waits in the import;
// a waiting page is cut by a worker that decodes it from its bytes itself.
// Where workers cannot run, the page's thread does the work. The workers end
// with the import dialog (`endEncoders`) and start again when next needed.
import type { TaskRect } from "./geometry";
import {
  context2d,
  createCanvas,
  cropImage,
  decodeStoredPage,
  encodeStoredPage,
  encodeStoredPixels,
  encodeWholeImage,
  isWholeImageForm,
  releaseImage,
  type DecodedImage,
  type EncodedImage,
  type PagePixels,
} from "./images";
import type { EncodeReply, EncodeRequest } from "./encodeWorker";

const WORKERS = Math.max(1, Math.min(6, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

interface Settle {
  resolve(image: EncodedImage | DecodedImage): void;
  reject(failure: unknown): void;
}

/** A request sent to a worker: one answer for each image, by index. */
interface Job {
  settle: Settle[];
  left: number;
}

interface Encoder {
  worker: Worker;
  /** Images sent and not yet answered. */
  load: number;
  jobs: Map<number, Job>;
}

let pool: Promise<Encoder[]> | null = null;
let lastId = 0;

export const ENCODER_STOPPED = "The image encoder stopped";

function failJobs(encoder: Encoder, failure: Error) {
  for (const job of encoder.jobs.values()) for (const s of job.settle) s.reject(failure);
  encoder.jobs.clear();
  encoder.load = 0;
}

/** Resolves once the worker's script runs; rejects when it cannot start. */
function startEncoder(): Promise<Encoder> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./encodeWorker.ts", import.meta.url), { type: "module" });
    const encoder: Encoder = { worker, load: 0, jobs: new Map() };
    worker.addEventListener("message", ({ data }: MessageEvent<EncodeReply>) => {
      if (data.kind === "ready") return resolve(encoder);
      const job = encoder.jobs.get(data.id);
      const settle = job?.settle[data.index];
      if (!job || !settle) return;
      encoder.load--;
      if (--job.left === 0) encoder.jobs.delete(data.id);
      if (data.kind === "failed") settle.reject(new Error(data.error));
      else if (data.kind === "decoded") settle.resolve({ bitmap: data.bitmap, width: data.width, height: data.height });
      else settle.resolve({ bytes: data.bytes, mime: data.mime, width: data.width, height: data.height });
    });
    worker.addEventListener("error", (event) => {
      event.preventDefault?.();
      worker.terminate();
      const failure = new Error(`${ENCODER_STOPPED}: ${event.message}`);
      reject(failure);
      // Its jobs fail; the next ones go to the workers left.
      failJobs(encoder, failure);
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

/** `count` answers to come, and the promises that give them. */
function answers<T extends EncodedImage | DecodedImage = EncodedImage>(count: number): { settle: Settle[]; promises: Promise<T>[] } {
  const settle: Settle[] = [];
  const promises = Array.from(
    { length: count },
    () => new Promise<T>((resolve, reject) => settle.push({ resolve: resolve as Settle["resolve"], reject })),
  );
  return { settle, promises };
}

/** Sends the request to the least busy worker. */
function send(all: Encoder[], request: Exclude<EncodeRequest, { kind: "drop" }>, settle: Settle[], transfer: Transferable[] = []) {
  const encoder = all.reduce((a, b) => (b.load < a.load ? b : a));
  encoder.jobs.set(request.id, { settle, left: settle.length });
  encoder.load += settle.length;
  encoder.worker.postMessage(request, transfer);
}

/** The page encoded on the page's thread. */
async function encodePageHere(image: DecodedImage): Promise<EncodedImage> {
  const canvas = createCanvas(image.width, image.height);
  try {
    context2d(canvas).drawImage(image.bitmap, 0, 0);
    releaseImage(image);
    return await encodeStoredPage(canvas);
  } finally {
    releaseImage(image);
    canvas.width = 0;
  }
}

/**
 * The page as it waits in the import (`encodeStoredPage`). Takes the image
 * over: its bitmap or pixels go to a worker; here a bitmap is closed once drawn.
 */
export async function encodePage(image: DecodedImage | PagePixels): Promise<EncodedImage> {
  const all = await encoders();
  if (all.length === 0) return "pixels" in image ? encodeStoredPixels(image) : encodePageHere(image);
  const { settle, promises } = answers(1);
  if ("pixels" in image) send(all, { id: ++lastId, kind: "pixels", page: image }, settle, [image.pixels.buffer]);
  else send(all, { id: ++lastId, kind: "page", bitmap: image.bitmap }, settle, [image.bitmap]);
  return promises[0];
}

/**
 * The waiting page's pixels for the page view, decoded by a worker: a page's
 * worth of memory is never taken on the page's thread, whose heap would keep
 * it. The caller owns the bitmap.
 */
export async function decodePageForView(page: EncodedImage): Promise<DecodedImage> {
  const all = await encoders();
  if (all.length === 0) return decodeStoredPage(page);
  const { settle, promises } = answers<DecodedImage>(1);
  send(all, { id: ++lastId, kind: "decode", page }, settle);
  return promises[0];
}

/**
 * The waiting page's regions encoded as `cropImage` makes them, in order: the
 * task rectangles, or the whole page as `encodeWholeImage` makes it when there
 * are none (the page itself when it waits in that form already).
 */
export function encodeRegions(page: EncodedImage, rects: readonly TaskRect[] | null): Promise<EncodedImage>[] {
  if (!rects && isWholeImageForm(page)) return [Promise.resolve(page)];
  const regions: TaskRect[] = rects ? [...rects] : [[0, 0, page.width, page.height]];
  const { settle, promises } = answers(regions.length);
  void encoders()
    .then(async (all) => {
      if (all.length > 0) return send(all, { id: ++lastId, kind: "regions", page, rects: regions }, settle);
      const image = await decodeStoredPage(page);
      try {
        for (const [i, rect] of regions.entries()) {
          await (rects ? cropImage(image, rect) : encodeWholeImage(image)).then(settle[i].resolve, settle[i].reject);
        }
      } finally {
        releaseImage(image);
      }
    })
    // A settled region ignores a later failure.
    .catch((failure: unknown) => settle.forEach((s) => s.reject(failure)));
  return promises;
}

/**
 * Lets the images' bytes go now rather than at the page's next collection,
 * which may come long after: they are handed over to a worker, and end with it
 * (`endEncoders`). Nothing may use the images afterwards.
 */
export function letGoOfImages(images: readonly EncodedImage[]): void {
  const buffers = [...new Set(images.map((image) => image.bytes.buffer))].filter(
    (buffer): buffer is ArrayBuffer => buffer instanceof ArrayBuffer && buffer.byteLength > 0,
  );
  if (!pool || buffers.length === 0) return;
  void pool.then((all) => all[0]?.worker.postMessage({ kind: "drop" } satisfies EncodeRequest, buffers));
}

/** Ends the workers; what they were still encoding fails. The next request starts them again. */
export function endEncoders(): void {
  const ending = pool;
  pool = null;
  void ending?.then((all) => {
    for (const encoder of all) {
      encoder.worker.terminate();
      failJobs(encoder, new Error(ENCODER_STOPPED));
    }
  });
}
