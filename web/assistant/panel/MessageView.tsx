// One message of the conversation. Everything the model wrote (text,
// reasoning, errors from the provider) is shown as text only.
import { memo } from "preact/compat";
import { useState } from "preact/hooks";
import type { Row } from "../../book";
import { formatMessage } from "../../i18n";
import type { ConversationMessage } from "../conversation";
import type { Finding } from "../proposal";
import { ProposalView } from "./ProposalView";
import { TextLines } from "./TextLines";
import { compactCount, metaLine } from "./texts";

/** What a message can ask the panel to do; one stable object for the whole list. */
export interface MessageActions {
  apply(id: string): void;
  discard(id: string): void;
  fix(id: string): void;
  continueAnswer(id: string): void;
  retry(id: string): void;
  jump(message: ConversationMessage, finding: Finding): void;
  /** The current rows of the document a message's proposal was made for. */
  rowsFor(message: ConversationMessage): readonly Row[];
}

export interface MessageViewProps {
  message: ConversationMessage;
  /** This is the reply being streamed. */
  streaming: boolean;
  /** The streamed reply is in its thinking phase. */
  thinking: boolean;
  busy: boolean;
  actions: MessageActions;
}

function ThinkingBlock({ reasoning, thinking }: { reasoning: string; thinking: boolean }) {
  const [open, setOpen] = useState(false);
  const label = thinking ? formatMessage("assistant.thinking", "Thinking…") : formatMessage("assistant.thought", "Thought");
  return (
    <div class="assistant__thinking">
      <button type="button" class="assistant__thinking-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        {`${open ? "▾" : "▸"} ${label} (${formatMessage("assistant.chars", "{chars} chars", { chars: compactCount(reasoning.length) })})`}
      </button>
      {open && <TextLines class="assistant__reasoning" text={reasoning} />}
    </div>
  );
}

function AttachedTags({ message }: { message: ConversationMessage }) {
  const a = message.attached;
  if (!a) return null;
  const tags: string[] = [];
  if (a.rows) tags.push(formatMessage("assistant.ctx.rows", "rows"));
  if (a.rows && a.selection > 0) tags.push(formatMessage("assistant.ctx.selected", "{count} selected", { count: a.selection }));
  if (a.image) tags.push(formatMessage("assistant.ctx.image", "image"));
  if (a.outline) tags.push(formatMessage("assistant.ctx.outline", "outline"));
  if (tags.length === 0) return null;
  return (
    <div class="assistant__tags">
      {tags.map((t) => (
        <span key={t} class="assistant__tag">
          {t}
        </span>
      ))}
    </div>
  );
}

function MessageViewImpl({ message: m, streaming, thinking, busy, actions }: MessageViewProps) {
  const user = m.role === "user";
  const label = user ? formatMessage("assistant.you", "You") : formatMessage("panel.assistant", "Assistant");
  const meta = !user && !streaming ? metaLine(m) : null;
  const showText = m.text !== "" && (!user || m.action === undefined);
  return (
    <article
      class={`assistant__msg assistant__msg--${m.role}${m.cancelled ? " assistant__msg--cancelled" : ""}`}
      aria-label={label}
      data-message-id={m.id}
    >
      {user && m.action !== undefined && (
        <div class="assistant__action" title={m.text}>
          {`⚡ ${m.action}`}
        </div>
      )}
      {user && <AttachedTags message={m} />}
      {m.note && <div class="assistant__note">{m.note}</div>}
      {!user && m.reasoning && <ThinkingBlock reasoning={m.reasoning} thinking={streaming && thinking} />}
      {showText && <TextLines class="assistant__text" text={m.text} />}
      {m.proposal && (
        <ProposalView
          message={m}
          currentRows={() => actions.rowsFor(m)}
          busy={busy}
          onApply={actions.apply}
          onDiscard={actions.discard}
          onFix={actions.fix}
          onJump={actions.jump}
        />
      )}
      {m.cancelled && (
        <div class="assistant__stopped">
          {m.text !== "" || m.proposal
            ? formatMessage("assistant.stoppedPartial", "Stopped — partial answer kept")
            : formatMessage("assistant.stopped", "Stopped")}
        </div>
      )}
      {m.truncated && !busy && (
        <button
          type="button"
          class="assistant__btn"
          title={formatMessage("assistant.continueTitle", "Ask for the rest of the answer")}
          onClick={() => actions.continueAnswer(m.id)}
        >
          {formatMessage("assistant.continue", "Continue")}
        </button>
      )}
      {m.error && (
        <div class="assistant__error">
          {m.error}
          {m.retryable && !busy && (
            <>
              {" "}
              <button type="button" class="assistant__btn" onClick={() => actions.retry(m.id)}>
                {formatMessage("assistant.retry", "Retry")}
              </button>
            </>
          )}
        </div>
      )}
      {meta !== null && <div class="assistant__meta">{meta}</div>}
    </article>
  );
}

/** Re-renders only when its own message or state changes, so a streamed reply repaints one message. */
export const MessageView = memo(MessageViewImpl);
