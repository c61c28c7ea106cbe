// Whether the panel has a chat provider to talk to.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import type { AssistantHost } from "../../host";
import { assistantSettingsChanges } from "../settings/settingsForm";

/**
 * True when the chat provider can be reached: undecided (null) until the host
 * answers; asked again whenever the settings dialog stored something, also
 * when it was opened from the application's Settings dialog.
 */
export function useConfigured(assistant: AssistantHost | null): [boolean | null, () => Promise<void>] {
  const [configured, setConfigured] = useState<boolean | null>(null);
  const changes = assistantSettingsChanges.value;
  const asked = useRef(0);
  const check = useCallback(async () => {
    if (!assistant) return;
    const ticket = ++asked.current;
    let answer = false;
    try {
      answer = (await assistant.getChatProvider()) !== null;
    } catch {
      // A key store that cannot be read leaves the provider unusable.
    }
    if (ticket === asked.current) setConfigured(answer);
  }, [assistant]);
  useEffect(() => {
    void check();
    return () => {
      asked.current++;
    };
  }, [check, changes]);
  return [configured, check];
}
