// Pages that come into the list beyond the edge of the view are painted after
// the frame that brought them, one page a task: a scroll step then does not
// wait for pictures nobody sees yet. Where a page can be painted elsewhere (a
// worker), that task only hands it over and puts the picture in place when it
// comes back. A page in view is painted at once, in place.

/** A picture painted elsewhere, ready to be put in place or let go. */
export interface Placement {
  put(): void;
  discard(): void;
}

/** Starts painting elsewhere: null when that cannot be done; a null placement falls back to painting in place. */
export type Remote = () => Promise<Placement | null> | null;

interface Job {
  here: () => void;
  remote?: Remote;
}

const pending = new Map<object, Job>();
// Pictures being painted elsewhere, each with its own token: a newer job for the key replaces it.
const away = new Map<object, { token: object; here: () => void }>();
let scheduled = false;

function runNext(): void {
  scheduled = false;
  const next = pending.entries().next();
  if (next.done) return;
  const [key, job] = next.value;
  pending.delete(key);
  // Scheduled first: a job that throws must not hold up the others.
  schedule();
  const started = job.remote?.() ?? null;
  if (!started) {
    job.here();
    return;
  }
  const token = {};
  away.set(key, { token, here: job.here });
  void started.then(
    (placement) => settle(key, token, placement, job.here),
    () => settle(key, token, null, job.here),
  );
}

function settle(key: object, token: object, placement: Placement | null, here: () => void): void {
  if (away.get(key)?.token !== token) {
    placement?.discard();
    return;
  }
  away.delete(key);
  if (placement) placement.put();
  else here();
}

function schedule(): void {
  if (scheduled || pending.size === 0) return;
  scheduled = true;
  setTimeout(runNext, 0);
}

/** Paints after the current frame, in place of anything still waiting for the same key; `remote` paints it elsewhere when it can. */
export function paintLater(key: object, here: () => void, remote?: Remote): void {
  pending.delete(key);
  away.delete(key);
  pending.set(key, { here, remote });
  schedule();
}

/** Paints now, in place: the job given, else the one waiting for the key or being painted elsewhere, if any. */
export function paintNow(key: object, job?: () => void): void {
  const waiting = pending.get(key)?.here ?? away.get(key)?.here;
  pending.delete(key);
  away.delete(key);
  (job ?? waiting)?.();
}

/** Forgets what waits for the key (its picture is gone). */
export function dropPaint(key: object): void {
  pending.delete(key);
  away.delete(key);
}
