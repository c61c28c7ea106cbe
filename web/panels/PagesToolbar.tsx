// The Pages panel's toolbar: the page count and scope, the content modes and
// the PDF export.
import { memo } from "preact/compat";
import { uiState, type ExportScope, type PreviewMode } from "../editor";
import { formatMessage } from "../i18n";
import type { PagesPreview } from "./PagesView";

const PREVIEW_MODES: readonly { mode: PreviewMode; label: string; title: () => string }[] = [
  { mode: "both", label: "⠿A", title: () => formatMessage("pages.mode.both", "Dots and letters (as printed)") },
  { mode: "dots", label: "⠿", title: () => formatMessage("pages.mode.dots", "Dots only") },
  { mode: "text", label: "A", title: () => formatMessage("pages.mode.text", "Letters only") },
];

function scopeText(scope: ExportScope): string {
  switch (scope.kind) {
    case "current":
      return formatMessage("pages.scope.current", "current document");
    case "selection":
      return formatMessage("pages.scope.selected", "{count} selected", { count: scope.ids.length });
    default:
      return formatMessage("pages.scope.book", "whole book");
  }
}

export interface PagesToolbarProps {
  preview: PagesPreview;
  count: number;
  buildMs: number | null;
  mode: PreviewMode;
  exporting: boolean;
  onExport(): Promise<void>;
}

/** The page count, the content modes and the PDF export; a scroll of the list leaves it alone. */
export const PagesToolbar = memo(function PagesToolbar({ preview, count, buildMs, mode, exporting, onExport }: PagesToolbarProps) {
  const scope = scopeText(uiState.exportScope.value);
  const countText = formatMessage("pages.count", "{count, plural, one {# page} other {# pages}}", { count });
  return (
    <div class="pages-panel__toolbar">
      <span
        class={`pages-panel__count${preview.stale.value ? " pages-panel__count--stale" : ""}`}
        aria-live="polite"
        title={buildMs !== null ? `${scope} · layout ${buildMs.toFixed(1)} ms` : undefined}
      >
        {/* A new element per text: the web view speaks an added element, not a changed text. */}
        <div key={`${countText} · ${scope}`}>{`${countText} · ${scope}`}</div>
      </span>
      <div class="pages-panel__modes" role="group" aria-label={formatMessage("pages.modes", "Preview content")}>
        {PREVIEW_MODES.map((m) => (
          <button
            key={m.mode}
            type="button"
            class={`pages-panel__mode${m.mode === mode ? " pages-panel__mode--active" : ""}`}
            aria-pressed={m.mode === mode}
            // Named by what it shows, not by its glyphs.
            aria-label={m.title()}
            title={m.title()}
            onClick={() => preview.setMode(m.mode)}
          >
            {m.label}
          </button>
        ))}
      </div>
      <button
        type="button"
        class="pages-panel__export"
        disabled={exporting || count === 0}
        aria-label={formatMessage("pages.export", "Export PDF")}
        title={formatMessage("pages.exportTitle", "Export the Braille PDF exactly as shown")}
        onClick={() => void onExport()}
      >
        <span aria-hidden="true">📑</span> PDF
      </button>
    </div>
  );
});
