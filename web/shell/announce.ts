// Short status messages spoken through the polite live region.

let region: HTMLElement | null = null;

/** The live region `App` renders; null when it unmounts. */
export function setLiveRegion(element: HTMLElement | null): void {
  region = element;
}

export function announce(message: string): void {
  const target = region;
  if (!target) return;
  // Emptying first makes a screen reader speak a repeated message again.
  target.textContent = "";
  requestAnimationFrame(() => {
    if (region === target && target.isConnected) target.textContent = message;
  });
}
