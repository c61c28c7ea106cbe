// A bar under the ribbon while changes are not reaching the autosave: it says
// why and stays until a write succeeds again, then says that for a while. Both
// turns are announced once.
import { effect } from "@preact/signals";
import { useEffect, useState } from "preact/hooks";
import { bookStore } from "../book";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";

/** How long the bar says that saving works again. */
const RECOVERED_SHOWN_MS = 10000;

const notSavedText = (reason: string) =>
  formatMessage("autosave.failed", "Changes are not being saved automatically: {reason}", { reason });
const savedAgainText = () => formatMessage("autosave.recovered", "Changes are being saved automatically again.");

export function SaveStatus({ announce }: { announce: Announce }) {
  const [recovered, setRecovered] = useState(false);

  useEffect(() => {
    let failing = bookStore.saveFailure.peek();
    if (failing !== null) announce(notSavedText(failing));
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stop = effect(() => {
      const now = bookStore.saveFailure.value;
      if ((now === null) === (failing === null)) {
        failing = now;
        return;
      }
      failing = now;
      if (timer !== null) clearTimeout(timer);
      timer = null;
      if (now !== null) {
        setRecovered(false);
        announce(notSavedText(now));
      } else {
        setRecovered(true);
        announce(savedAgainText());
        timer = setTimeout(() => setRecovered(false), RECOVERED_SHOWN_MS);
      }
    });
    return () => {
      stop();
      if (timer !== null) clearTimeout(timer);
    };
  }, [announce]);

  const failure = bookStore.saveFailure.value;
  if (failure === null && !recovered) return null;
  // Announced above, once per turn: the bar itself is not a live region.
  return (
    <div class={failure !== null ? "save-status save-status--failed" : "save-status"} role="status" aria-live="off">
      {failure !== null ? notSavedText(failure) : savedAgainText()}
    </div>
  );
}
