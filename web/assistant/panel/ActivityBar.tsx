// The running request: its phase, the seconds since it started, and Stop.
import { useEffect, useState } from "preact/hooks";
import { formatMessage } from "../../i18n";
import type { AssistantSession } from "../session";
import { useStreamedValue } from "./streamedValue";
import { activityText } from "./texts";

export function ActivityBar({ session }: { session: AssistantSession }) {
  // Character counts change with every piece of reasoning; they are drawn a few times a second.
  const activity = useStreamedValue(session.activity, true);
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  if (!activity) return null;
  const seconds = Math.max(0, Math.floor((now - activity.startedAt) / 1000));
  // The phases are announced as they change; the ticking seconds are not spoken.
  return (
    <div class="assistant__activity" role="status" aria-live="off">
      <span class="assistant__spinner" aria-hidden="true" />
      <span class="assistant__activity-text">{activityText(activity)}</span>
      <span class="assistant__elapsed">{`${seconds} s`}</span>
      <button type="button" class="assistant__btn" onClick={() => session.cancel()}>
        {formatMessage("assistant.stop", "Stop")}
      </button>
    </div>
  );
}
