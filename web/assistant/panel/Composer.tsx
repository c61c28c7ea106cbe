// The message box: Enter sends, Shift+Enter starts a new line; its button is
// Send, or Stop while a request runs.
import type { Signal } from "@preact/signals";
import type { RefObject } from "preact";
import { runKey, shortcutOf } from "../../editor";
import { formatMessage } from "../../i18n";
import { COMPOSER_KEY_SCOPE, type ComposerKeys } from "./composerActions";

export interface ComposerProps {
  inputRef: RefObject<HTMLTextAreaElement | null>;
  /** What is typed; kept outside the view so that switching panels loses nothing. */
  draft: Signal<string>;
  usable: boolean;
  busy: boolean;
  onSend(text: string): void;
  onStop(): void;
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
            ? formatMessage("assistant.placeholder", "Ask the assistant… ({send} to send, {newLine} for a new line)", {
                send: shortcutOf("assistant.send") ?? "",
                newLine: shortcutOf("assistant.newLine") ?? "",
              })
            : formatMessage("assistant.placeholderUnconfigured", "Configure a provider first")
        }
        disabled={!usable}
        value={text}
        onInput={(e) => (draft.value = e.currentTarget.value)}
        onKeyDown={(e) => void runKey(COMPOSER_KEY_SCOPE, e, { typing: false, field: false }, { send: submit } satisfies ComposerKeys)}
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
