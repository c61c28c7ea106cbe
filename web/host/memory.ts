// The web view's memory after heavy work.

/**
 * Asks the web view to give back what it keeps after heavy work (its caches,
 * compiled code, free heap pages) once the page's current task is done. False
 * where the web view offers no way to.
 */
export function releaseWebViewMemory(): boolean {
  const release = (globalThis as { __quilletReleaseMemory?: unknown }).__quilletReleaseMemory;
  return typeof release === "function" && release() === true;
}
