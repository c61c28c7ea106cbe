// The native window: its title and its close request.
import { loadFramework } from "./framework";

export interface CloseRequest {
  preventDefault(): void;
}

export async function setWindowTitle(title: string): Promise<void> {
  const { window } = await loadFramework();
  await window.setTitle(title);
}

/**
 * Runs the handler for each close request of the window; the window is
 * destroyed unless the handler prevented it or failed. Resolves to the
 * function that unregisters.
 */
export async function onCloseRequested(handler: (request: CloseRequest) => Promise<void> | void): Promise<() => void> {
  const { window } = await loadFramework();
  const unlisten = await window.onCloseRequested(handler);
  return () => void unlisten().catch(() => {});
}
