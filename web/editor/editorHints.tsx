// What an empty document offers under the grid: ways to start.
import { bookStore } from "../book";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { importOpeners, openImport } from "./importEntry";
import { uiState } from "./uiState";

export interface EditorHintsProps {
  announce: Announce;
  /** Opens a panel of the dock by its id; the editor knows no panels itself. */
  showPanel?: (id: string) => void;
  /** Whether this build has the panel; a link to a panel it lacks is disabled. */
  hasPanel?: (id: string) => boolean;
}

export function EditorHints({ announce, showPanel, hasPanel }: EditorHintsProps) {
  const view = bookStore.document.value;
  void bookStore.book.value;
  const canImport = importOpeners.list().length > 0;
  const node = bookStore.activeNode;
  if (view.items.length > 0 || node.source) return null;
  const panelLink = (id: string, title: string, text: string) => {
    const available = !!showPanel && !!hasPanel?.(id);
    return (
      <button
        type="button"
        class="ribbon-link"
        disabled={!available}
        onClick={() => {
          if (!available) return;
          showPanel(id);
          announce(formatMessage("panel.announce.shown", "{title} panel shown", { title }));
        }}
      >
        {text}
      </button>
    );
  };
  return (
    <div class="editor-hints" role="note">
      {formatMessage("editor.hints.lead", "Start typing above, or")}{" "}
      <button type="button" class="ribbon-link" disabled={!canImport} onClick={openImport}>
        {formatMessage("editor.hints.import", "import scanned pages…")}
      </button>{" "}
      {panelLink("source", formatMessage("panel.source", "Source"), formatMessage("editor.hints.source", "add a source image…"))}{" "}
      {panelLink("assistant", formatMessage("panel.assistant", "Assistant"), formatMessage("editor.hints.assistant", "ask the assistant…"))}{" "}
      <button type="button" class="ribbon-link" onClick={() => (uiState.helpOpen.value = true)}>
        {formatMessage("editor.hints.shortcuts", "keyboard shortcuts (F1)")}
      </button>
    </div>
  );
}
