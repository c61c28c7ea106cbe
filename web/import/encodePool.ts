// Crops and whole pages encoded by a few workers side by side, so creating
// many documents uses more than one core and never holds up the page. Where
// workers cannot run, the page encodes them itself.
import { canvasBitmap, cropCanvas, cropImage, encodeWholeImage, type DecodedImage, type EncodedImage } from "./images";
import type { TaskRect } from "./geometry";
import type { EncodeReply, EncodeRequest } from "./encodeWorker";

const WORKERS = Math.max(1, Math.min(4, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

interface Pending {
  resolve(image: EncodedImage): void;
  reject(failure: Error): void;
  /** The same work on the page, should the workers go. */
  onPage(): Promise<EncodedImage>;
}

let pool: { workers: Worker[]; next: number } | null = null;
let unavailable = typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined";
const pending = new Map<number, Pending>();
let lastId = 0;

function onReply({ data }: MessageEvent<EncodeReply>) {
  const waiting = pending.get(data.id);
  if (!waiting) return;
  pending.delete(data.id);
  if ("error" in data) waiting.reject(new Error(data.error));
  else waiting.resolve({ bytes: data.bytes, mime: data.mime, width: data.width, height: data.height });
}

/** When a worker cannot run (its script did not load), the page does the work from then on. */
function onError(event: Event) {
  event.preventDefault?.();
  unavailable = true;
  for (const waiting of pending.values()) waiting.onPage().then(waiting.resolve, waiting.reject);
  pending.clear();
  for (const worker of pool?.workers ?? []) worker.terminate();
  pool = null;
}

function worker(): Worker | null {
  if (unavailable) return null;
  if (!pool) {
    try {
      const workers = Array.from({ length: WORKERS }, () => {
        const w = new Worker(new URL("./encodeWorker.ts", import.meta.url), { type: "module" });
        w.addEventListener("message", onReply);
        w.addEventListener("error", onError);
        return w;
      });
      pool = { workers, next: 0 };
    } catch {
      unavailable = true;
      return null;
    }
  }
  const w = pool.workers[pool.next];
  pool.next = (pool.next + 1) % pool.workers.length;
  return w;
}

async function encodeRegion(image: DecodedImage, rect: TaskRect): Promise<EncodedImage> {
  const target = worker();
  if (!target) return cropImage(image, rect);
  // The region goes over as a bitmap of its own, handed on without a copy.
  const bitmap = await canvasBitmap(cropCanvas(image, rect));
  const [, , width, height] = rect;
  const id = ++lastId;
  return new Promise<EncodedImage>((resolve, reject) => {
    pending.set(id, { resolve, reject, onPage: () => cropImage(image, rect) });
    target.postMessage({ id, bitmap, width, height } satisfies EncodeRequest, [bitmap]);
  });
}

/** The rectangle at full resolution, as `cropImage` makes it. */
export function encodeCrop(image: DecodedImage, rect: TaskRect): Promise<EncodedImage> {
  return unavailable ? cropImage(image, rect) : encodeRegion(image, rect);
}

/** The whole page, as `encodeWholeImage` makes it. */
export function encodeWhole(image: DecodedImage): Promise<EncodedImage> {
  return unavailable ? encodeWholeImage(image) : encodeRegion(image, [0, 0, image.width, image.height]);
}
