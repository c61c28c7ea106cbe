// Pages that come into the list beyond the edge of the view are painted after
// the frame that brought them, one page a task: a scroll step then does not
// wait for pictures nobody sees yet. A page in view is painted at once.

const pending = new Map<object, () => void>();
let scheduled = false;

function runNext(): void {
  scheduled = false;
  const next = pending.entries().next();
  if (next.done) return;
  const [key, job] = next.value;
  pending.delete(key);
  // Scheduled first: a job that throws must not hold up the others.
  schedule();
  job();
}

function schedule(): void {
  if (scheduled || pending.size === 0) return;
  scheduled = true;
  setTimeout(runNext, 0);
}

/** Paints after the current frame, in place of anything still waiting for the same key. */
export function paintLater(key: object, job: () => void): void {
  pending.delete(key);
  pending.set(key, job);
  schedule();
}

/** Paints now: the job given, else the one waiting for the key, if any. */
export function paintNow(key: object, job?: () => void): void {
  const waiting = pending.get(key);
  pending.delete(key);
  (job ?? waiting)?.();
}

/** Forgets what waits for the key (its picture is gone). */
export function dropPaint(key: object): void {
  pending.delete(key);
}
