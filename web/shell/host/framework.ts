// The framework calls the host adapter and the shell make, in one seam so that
// tests can stand in for the native side. The request bridge is loaded on first use.

export type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;
export type Listen = (event: string, handler: () => void) => Promise<() => Promise<void>>;

export interface FrameworkCalls {
  invoke: Invoke;
  listen: Listen;
}

/** Raised by the host when the user asks to close the window and a listener exists. */
export const CLOSE_REQUESTED_EVENT = "quillet://close-requested";

let bridge: Promise<FrameworkCalls> | null = null;

export function loadFramework(): Promise<FrameworkCalls> {
  bridge ??= import("../../framework/core").then((core) => ({
    invoke: core.invoke,
    listen: (event, handler) => core.listen(event, () => handler()),
  }));
  return bridge;
}

/** Lets tests and other hosts replace the bridge. */
export function setFramework(calls: FrameworkCalls | null): void {
  bridge = calls ? Promise.resolve(calls) : null;
}
