// Every date or time written into an export comes from here, so a fixed clock
// gives the same bytes for the same book.
export type Clock = () => Date;

let clock: Clock = () => new Date();

export function exportNow(): Date {
  return clock();
}

/** Replaces the clock; null restores the system clock. */
export function setExportClock(next: Clock | null): void {
  clock = next ?? (() => new Date());
}
