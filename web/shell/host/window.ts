// The native window: its title and its close request.
import { CLOSE_REQUESTED_EVENT, loadFramework } from "./framework";

export interface CloseRequest {
  preventDefault(): void;
}

export async function setWindowTitle(title: string): Promise<void> {
  const framework = await loadFramework();
  await framework.invoke("plugin:window|set_title", { title });
}

/**
 * Runs the handler for each close request of the window and destroys the window
 * when the handler did not prevent it. A handler that fails leaves the window
 * open. Resolves to the function that unregisters.
 */
export async function onCloseRequested(handler: (request: CloseRequest) => Promise<void> | void): Promise<() => void> {
  const framework = await loadFramework();
  const unlisten = await framework.listen(CLOSE_REQUESTED_EVENT, () => {
    void (async () => {
      let prevented = false;
      try {
        await handler({ preventDefault: () => (prevented = true) });
      } catch (error) {
        console.error("close request handler failed", error);
        return;
      }
      if (!prevented) await framework.invoke("plugin:window|destroy");
    })();
  });
  return () => void unlisten().catch(() => {});
}
