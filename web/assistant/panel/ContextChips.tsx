// Toggles for what goes with a typed message: the rows, the source image, the outline.
import { useComputed } from "@preact/signals";
import { formatMessage } from "../../i18n";
import type { ContextChoice, AssistantSession } from "../session";

interface ChipProps {
  label: string;
  title: string;
  on: boolean;
  disabled?: boolean;
  onToggle(): void;
}

function Chip({ label, title, on, disabled, onToggle }: ChipProps) {
  return (
    <button
      type="button"
      class={on ? "assistant__chip assistant__chip--on" : "assistant__chip"}
      aria-pressed={on}
      title={title}
      disabled={disabled}
      onClick={onToggle}
    >
      {label}
    </button>
  );
}

export function ContextChips({ session, hasImage }: { session: AssistantSession; hasImage: boolean }) {
  const options = session.contextOptions.value;
  const selected = useComputed(() => session.selection.selectionCount.value).value;
  const toggle = (name: keyof ContextChoice) => () => session.setContextOption(name, !options[name]);
  return (
    <div class="assistant__chips" role="group" aria-label={formatMessage("assistant.ctx.label", "Context sent with the message")}>
      <Chip
        label={
          selected > 0
            ? formatMessage("assistant.ctx.rowsSelected", "rows ({count} selected)", { count: selected })
            : formatMessage("assistant.ctx.rows", "rows")
        }
        title={formatMessage("assistant.ctx.rowsTitle", "Send the rows of the current document")}
        on={options.rows}
        onToggle={toggle("rows")}
      />
      <Chip
        label={formatMessage("assistant.ctx.image", "image")}
        title={
          hasImage
            ? formatMessage("assistant.ctx.imageTitle", "Send the source image")
            : formatMessage("assistant.ctx.noImage", "The document has no source image")
        }
        on={hasImage && options.image}
        disabled={!hasImage}
        onToggle={toggle("image")}
      />
      <Chip
        label={formatMessage("assistant.ctx.outline", "outline")}
        title={formatMessage("assistant.ctx.outlineTitle", "Send the list of documents in the book")}
        on={options.outline}
        onToggle={toggle("outline")}
      />
    </div>
  );
}
