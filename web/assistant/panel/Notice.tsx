// What the message list says before the conversation: that this build has no
// assistant, that no provider is configured, or, while the conversation is
// empty, the starter examples.
import { formatMessage } from "../../i18n";
import { StarterExamples, type StarterExamplesProps } from "./StarterExamples";

export interface NoticeProps extends StarterExamplesProps {
  /** The host has an assistant at all. */
  hasAssistant: boolean;
  /** Whether a provider is configured; null while the host has not answered. */
  configured: boolean | null;
  onOpenSettings(): void;
}

export function Notice({ hasAssistant, configured, onOpenSettings, empty, ...examples }: NoticeProps & { empty: boolean }) {
  if (!hasAssistant) return <p class="assistant__notice">{formatMessage("assistant.noProvider", "This build has no assistant provider.")}</p>;
  if (configured === false) return <UnconfiguredNotice onOpenSettings={onOpenSettings} />;
  if (!empty) return null;
  return <StarterExamples {...examples} />;
}

function UnconfiguredNotice({ onOpenSettings }: { onOpenSettings(): void }) {
  return (
    <p class="assistant__notice">
      {formatMessage("assistant.notConfigured", "No provider configured.")}{" "}
      <button type="button" class="assistant__link" onClick={onOpenSettings}>
        {formatMessage("assistant.openSettings", "Open settings")}
      </button>{" "}
      {formatMessage("assistant.notConfiguredHint", "to choose a provider and enter an API key.")}
    </p>
  );
}
