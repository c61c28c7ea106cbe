// The one worker that paints page pictures while the list scrolls. Where there
// is no worker or no offscreen canvas (tests), or the worker fails, pages are
// painted on the page as before. It is let go when no page has been asked of it
// for a while.
import type { PageOrder } from "./pageSketch";
import type { PageWorkerReply, PageWorkerRequest } from "./pageWorker";

const IDLE_MS = 30_000;

let worker: Worker | null = null;
let broken = false;
let nextId = 1;
let idleTimer: ReturnType<typeof setTimeout> | null = null;
const jobs = new Map<number, (bitmap: ImageBitmap | null) => void>();

function stop(): void {
  if (idleTimer !== null) clearTimeout(idleTimer);
  idleTimer = null;
  worker?.terminate();
  worker = null;
  const waiting = [...jobs.values()];
  jobs.clear();
  for (const done of waiting) done(null);
}

function start(): Worker | null {
  try {
    worker = new Worker(new URL("./pageWorker.ts", import.meta.url), { type: "module" });
  } catch (error) {
    console.warn("Page worker unavailable, painting on the page:", error);
    broken = true;
    return null;
  }
  worker.onmessage = ({ data }: MessageEvent<PageWorkerReply>) => {
    const done = jobs.get(data.id);
    jobs.delete(data.id);
    if ("bitmap" in data) {
      if (done) done(data.bitmap);
      else data.bitmap.close();
    } else {
      console.warn("Page worker could not paint a page:", data.error);
      done?.(null);
    }
    if (jobs.size === 0) idleTimer = setTimeout(stop, IDLE_MS);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    console.warn("Page worker failed, painting on the page:", event.message);
    broken = true;
    stop();
  };
  return worker;
}

/** Paints the page in the worker: its bitmap, or null when the worker could not; null at once without a worker. */
export function paintInWorker(order: PageOrder): Promise<ImageBitmap | null> | null {
  if (broken || typeof Worker !== "function" || typeof OffscreenCanvas !== "function") return null;
  const target = worker ?? start();
  if (!target) return null;
  if (idleTimer !== null) clearTimeout(idleTimer);
  idleTimer = null;
  const id = nextId++;
  return new Promise((resolve) => {
    jobs.set(id, resolve);
    target.postMessage({ id, order } satisfies PageWorkerRequest);
  });
}
