// The app's one window: its title, closing it, and its close request.
import { invoke, listen } from "./core";

/** Raised by the host when the user asks to close the window and a listener exists. */
export const CLOSE_REQUESTED = "quillet://close-requested";

export interface CloseRequestedEvent {
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

export async function setTitle(title: string): Promise<void> {
  await invoke("plugin:window|set_title", { title });
}

/** Closes the window at once; raises no close request. */
export async function destroy(): Promise<void> {
  await invoke("plugin:window|destroy");
}

/**
 * While a handler is registered, asking to close the window runs it instead of
 * closing. The window is destroyed after the handler unless it called
 * preventDefault; a handler that fails leaves the window open.
 */
export async function onCloseRequested(
  handler: (event: CloseRequestedEvent) => void | Promise<void>,
): Promise<() => Promise<void>> {
  return listen(CLOSE_REQUESTED, () => {
    void runCloseHandler(handler, destroy);
  });
}

export async function runCloseHandler(
  handler: (event: CloseRequestedEvent) => void | Promise<void>,
  close: () => Promise<void>,
): Promise<boolean> {
  let prevented = false;
  const event: CloseRequestedEvent = {
    preventDefault: () => void (prevented = true),
    get defaultPrevented() {
      return prevented;
    },
  };
  try {
    await handler(event);
  } catch (e) {
    console.error("close request handler failed", e);
    return false;
  }
  if (prevented) return false;
  await close();
  return true;
}
