// The starter list of an empty conversation: three quick actions and a question.
import { defineMessage, formatDescriptor, formatMessage, type MessageDescriptor } from "../../i18n";
import { QUICK_ACTIONS, type QuickAction } from "../tools";

const ASSISTANT_EXAMPLES: readonly { label: MessageDescriptor; quick: QuickAction["key"] | null }[] = [
  { label: defineMessage("assistant.example.transcribe", "Transcribe the exercise from the image"), quick: "transcribe" },
  { label: defineMessage("assistant.example.check", "Check the rows against the image"), quick: "check" },
  { label: defineMessage("assistant.example.fix", "Fix typos in the rows"), quick: "fix" },
  { label: defineMessage("assistant.example.summary", "What is in this document?"), quick: null },
];
const SUMMARY_REQUEST = "Summarize what this document contains and whether anything looks wrong.";

export interface StarterExamplesProps {
  hasImage: boolean;
  busy: boolean;
  onQuick(action: QuickAction): void;
  /** Sends a typed request. */
  onAsk(text: string): void;
}

export function StarterExamples({ hasImage, busy, onQuick, onAsk }: StarterExamplesProps) {
  return (
    <div class="assistant__intro">
      <p>
        {formatMessage(
          "assistant.intro",
          "Ask about the current document or try one of these. Proposed changes are applied only when you press Apply.",
        )}
      </p>
      <ul class="assistant__examples">
        {ASSISTANT_EXAMPLES.map((example) => {
          const quick = example.quick ? QUICK_ACTIONS.find((a) => a.key === example.quick)! : null;
          const lacksImage = quick?.needsImage === true && !hasImage;
          const text = formatDescriptor(example.label);
          return (
            <li key={example.label.id}>
              <button
                type="button"
                class="assistant__example"
                title={lacksImage ? formatMessage("assistant.needsImageShort", "Needs a source image") : undefined}
                disabled={busy}
                onClick={() => (quick ? onQuick(quick) : onAsk(SUMMARY_REQUEST))}
              >
                {lacksImage ? `${text} ${formatMessage("assistant.needsImageSuffix", "(needs image)")}` : text}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
