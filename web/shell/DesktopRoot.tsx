// Mounts the application with the desktop host, guards the window's close
// request and keeps the native window title current.
import { effect } from "@preact/signals";
import { useEffect } from "preact/hooks";
import { bookStore } from "../book";
import { confirmDiscardChanges, windowTitle } from "../editor";
import { App } from "./App";
import { onCloseRequested, setWindowTitle, type CloseRequest, type HostAdapter } from "../host";
import { desktopHost } from "./desktopHost";

/** What happens on a close request: ask when there are unsaved changes, else flush and let it close. */
export async function handleCloseRequest(host: HostAdapter, request: CloseRequest): Promise<void> {
  if (!(await confirmDiscardChanges(host))) {
    request.preventDefault();
    return;
  }
  await bookStore.flush();
}

export function DesktopRoot() {
  useEffect(() => {
    let unmounted = false;
    let unregister: (() => void) | null = null;
    onCloseRequested((request) => handleCloseRequest(desktopHost, request)).then(
      (stop) => {
        if (unmounted) stop();
        else unregister = stop;
      },
      (error) => console.error("close guard not installed", error),
    );
    const stopTitle = effect(() => {
      const title = windowTitle();
      setWindowTitle(title).catch(() => {
        // The page title is kept all the same.
      });
    });
    return () => {
      unmounted = true;
      unregister?.();
      stopTitle();
    };
  }, []);

  return (
    <div style={{ width: "100%", height: "100%" }}>
      <App host={desktopHost} />
    </div>
  );
}
