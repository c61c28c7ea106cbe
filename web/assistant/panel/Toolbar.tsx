// The panel's toolbar: the quick actions, the tokens the conversation used,
// Clear and the assistant settings.
import { useComputed } from "@preact/signals";
import { formatDescriptor, formatMessage } from "../../i18n";
import type { AssistantSession } from "../session";
import { QUICK_ACTIONS, type QuickAction } from "../tools";
import { usageFigure, usageTitle } from "./texts";

export interface ToolbarProps {
  session: AssistantSession;
  /** A provider is configured: the quick actions can run. */
  ready: boolean;
  /** The host has an assistant whose settings can be opened. */
  hasAssistant: boolean;
  busy: boolean;
  hasImage: boolean;
  onQuick(action: QuickAction): void;
  onCleared(): void;
  onOpenSettings(): void;
}

export function Toolbar({ session, ready, hasAssistant, busy, hasImage, onQuick, onCleared, onOpenSettings }: ToolbarProps) {
  const quickTitle = (action: QuickAction) =>
    action.needsImage && !hasImage
      ? formatMessage("assistant.quickNeedsImage", "{label} — needs a source image", { label: formatDescriptor(action.label) })
      : action.prompt;
  return (
    <div class="assistant__toolbar" role="toolbar" aria-label={formatMessage("assistant.actions", "Assistant actions")}>
      {QUICK_ACTIONS.map((action) => (
        <button
          key={action.key}
          type="button"
          class="assistant__quick"
          title={quickTitle(action)}
          disabled={!ready || busy}
          onClick={() => onQuick(action)}
        >
          {formatDescriptor(action.label)}
        </button>
      ))}
      <span class="assistant__spacer" />
      <Usage session={session} />
      <ClearButton session={session} busy={busy} onCleared={onCleared} />
      <button
        type="button"
        class="assistant__tool"
        title={formatMessage("assistant.settings", "Assistant settings")}
        aria-label={formatMessage("assistant.settings", "Assistant settings")}
        disabled={!hasAssistant}
        onClick={onOpenSettings}
      >
        ⚙
      </button>
    </div>
  );
}

function Usage({ session }: { session: AssistantSession }) {
  // Drawn again only when the totals change, not with every streamed piece.
  void useComputed(() => `${session.usageTotal.value.inputTokens}/${session.usageTotal.value.outputTokens}`).value;
  const total = session.usageTotal.peek();
  const figure = usageFigure(total);
  if (figure === null) return null;
  return (
    <span class="assistant__usage" title={usageTitle(total)}>
      {figure}
    </span>
  );
}

function ClearButton({ session, busy, onCleared }: { session: AssistantSession; busy: boolean; onCleared(): void }) {
  const empty = useComputed(() => session.messages.value.length === 0).value;
  const label = formatMessage("assistant.clear", "Clear conversation");
  const clear = () => {
    session.clear();
    onCleared();
  };
  return (
    <button type="button" class="assistant__tool" title={label} aria-label={label} disabled={empty || busy} onClick={clear}>
      🗑
    </button>
  );
}
