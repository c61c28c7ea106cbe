// Short status messages spoken through the polite live region.
import { speakIn } from "../host";

let region: HTMLElement | null = null;

/** The live region `App` renders; null when it unmounts. */
export function setLiveRegion(element: HTMLElement | null): void {
  region = element;
}

export function announce(message: string): void {
  const target = region;
  if (target) speakIn(target, message, () => region === target);
}
