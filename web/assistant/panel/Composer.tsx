// The message box: Enter sends, Shift+Enter starts a new line; its button is
// Send, or Stop while a request runs.
import type { Signal } from "@preact/signals";
import type { RefObject } from "preact";
import { formatMessage } from "../../i18n";

export interface ComposerProps {
  inputRef: RefObject<HTMLTextAreaElement | null>;
  /** What is typed; kept outside the view so that switching panels loses nothing. */
  draft: Signal<string>;
  usable: boolean;
  busy: boolean;
  onSend(text: string): void;
  onStop(): void;
}

/** Whether a key press in the message box sends: Enter alone, not while an input method composes. */
export function isSendKey(event: Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "altKey" | "metaKey" | "isComposing">): boolean {
  return event.key === "Enter" && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey && !event.isComposing;
}

export function Composer({ inputRef, draft, usable, busy, onSend, onStop }: ComposerProps) {
  const text = draft.value;
  const blank = text.trim() === "";

  const submit = () => {
    const trimmed = draft.peek().trim();
    if (trimmed === "" || busy || !usable) return;
    draft.value = "";
    onSend(trimmed);
  };

  return (
    <div class="assistant__composer">
      <textarea
        ref={inputRef}
        class="assistant__input"
        rows={3}
        aria-label={formatMessage("assistant.messageLabel", "Message to the assistant")}
        placeholder={
          usable
            ? formatMessage("assistant.placeholder", "Ask the assistant… (Enter to send, Shift+Enter for a new line)")
            : formatMessage("assistant.placeholderUnconfigured", "Configure a provider first")
        }
        disabled={!usable}
        value={text}
        onInput={(e) => (draft.value = e.currentTarget.value)}
        onKeyDown={(e) => {
          if (!isSendKey(e)) return;
          e.preventDefault();
          submit();
        }}
      />
      {busy ? (
        <button type="button" class="assistant__send" onClick={onStop}>
          {formatMessage("assistant.stop", "Stop")}
        </button>
      ) : (
        <button type="button" class="assistant__send" disabled={blank || !usable} onClick={submit}>
          {formatMessage("assistant.send", "Send")}
        </button>
      )}
    </div>
  );
}
