// Crops and whole pages encoded by a few workers side by side, so creating
// many documents uses more than one core and leaves the page's thread free.
// A page's bitmap is lent to one worker to be cut (handed over and back without
// a copy); its regions then go to whichever workers have the least to do.
// Where workers cannot run, the page does the work itself.
import type { TaskRect } from "./geometry";
import { cropImage, encodeBitmap, encodeWholeImage, lendBitmap, type DecodedImage, type EncodedImage } from "./images";
import type { EncodeReply, EncodeRequest } from "./encodeWorker";

const WORKERS = Math.max(1, Math.min(6, (globalThis.navigator?.hardwareConcurrency ?? 2) - 1));

type Reply = Exclude<EncodeReply, { kind: "ready" }>;

interface Encoder {
  worker: Worker;
  /** Jobs sent and not yet answered. */
  load: number;
  pending: Map<number, (reply: Reply | Error) => void>;
}

let pool: Promise<Encoder[]> | null = null;
let lastId = 0;

/** Resolves once the worker's script runs; rejects when it cannot start. */
function startEncoder(): Promise<Encoder> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./encodeWorker.ts", import.meta.url), { type: "module" });
    const encoder: Encoder = { worker, load: 0, pending: new Map() };
    const onReady = ({ data }: MessageEvent<EncodeReply>) => {
      if (data.kind !== "ready") return;
      worker.removeEventListener("message", onReady);
      worker.addEventListener("message", ({ data }: MessageEvent<EncodeReply>) => {
        if (data.kind === "ready") return;
        const settle = encoder.pending.get(data.id);
        encoder.pending.delete(data.id);
        encoder.load--;
        settle?.(data);
      });
      resolve(encoder);
    };
    worker.addEventListener("message", onReady);
    worker.addEventListener("error", (event) => {
      event.preventDefault?.();
      worker.terminate();
      reject(new Error(`The image encoder stopped: ${event.message}`));
      // Its jobs fail; the next ones go to the workers left.
      for (const settle of encoder.pending.values()) settle(new Error(`The image encoder stopped: ${event.message}`));
      encoder.pending.clear();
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

function send(encoder: Encoder, request: EncodeRequest, transfer: Transferable[]): Promise<Reply> {
  return new Promise((resolve, reject) => {
    encoder.load++;
    encoder.pending.set(request.id, (reply) => (reply instanceof Error ? reject(reply) : resolve(reply)));
    encoder.worker.postMessage(request, transfer);
  });
}

const leastBusy = (all: Encoder[]) => all.reduce((a, b) => (b.load < a.load ? b : a));

async function cropOff(all: Encoder[], image: DecodedImage, rects: TaskRect[]): Promise<ImageBitmap[]> {
  const reply = await lendBitmap(image, async (page) => {
    const answer = await send(leastBusy(all), { id: ++lastId, kind: "crop", page, rects }, [page]);
    if (answer.kind !== "crop" || !answer.page) throw new Error("The image encoder lost a page");
    return { bitmap: answer.page, result: answer };
  });
  if ("error" in reply) throw new Error(reply.error);
  if (!("crops" in reply)) throw new Error("The image encoder lost a page");
  return reply.crops;
}

async function encodeOff(bitmap: ImageBitmap): Promise<EncodedImage> {
  const all = await encoders();
  // Encoders that stopped since the crop: the page encodes it itself.
  if (all.length === 0) {
    try {
      return await encodeBitmap(bitmap);
    } finally {
      bitmap.close();
    }
  }
  const reply = await send(leastBusy(all), { id: ++lastId, kind: "encode", bitmap }, [bitmap]);
  if ("error" in reply) throw new Error(reply.error);
  if (reply.kind !== "encode") throw new Error("The image encoder answered out of turn");
  return { bytes: reply.bytes, mime: reply.mime, width: reply.width, height: reply.height };
}

/**
 * The page's regions encoded as `cropImage` makes them, in order: the task
 * rectangles, or the whole page as `encodeWholeImage` makes it when there are none.
 */
export function encodeRegions(image: DecodedImage, rects: readonly TaskRect[] | null): Promise<EncodedImage>[] {
  const regions: TaskRect[] = rects ? [...rects] : [[0, 0, image.width, image.height]];
  const onPage = (rect: TaskRect) => (rects ? cropImage(image, rect) : encodeWholeImage(image));
  const crops = encoders().then((all) => (all.length > 0 ? cropOff(all, image, regions) : null));
  return regions.map((rect, i) => crops.then((bitmaps) => (bitmaps ? encodeOff(bitmaps[i]) : onPage(rect))));
}
