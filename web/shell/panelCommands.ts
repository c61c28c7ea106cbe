// Showing and hiding a panel from a key or a ribbon button, with what the
// user hears about it; each registered panel's toggle is an action.
import { actionRegistry, type EditorAction } from "../editor";
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { panelLayout, panelRegistry, panelTitle, type PanelDefinition } from "../panels";

function announceShown(id: string, announce: Announce): void {
  const title = panelTitle(panelRegistry.get(id));
  announce(
    panelLayout.isOpen(id)
      ? formatMessage("panel.announce.shown", "{title} panel shown", { title })
      : formatMessage("panel.announce.hidden", "{title} panel hidden", { title }),
  );
}

/** Hides an open panel, shows a closed one; a panel that is not registered is left alone. */
function togglePanel(id: string, announce: Announce): void {
  if (!panelRegistry.has(id)) return;
  panelLayout.toggle(id);
  announceShown(id, announce);
}

/** Shows the panel and makes it its dock's active tab; a panel that is not registered is left alone. */
export function showPanel(id: string, announce: Announce): void {
  if (!panelRegistry.has(id)) return;
  panelLayout.open(id);
  announceShown(id, announce);
}

export const panelActionId = (panelId: string) => `view.panel.${panelId}`;

function panelAction(panel: PanelDefinition): EditorAction {
  const key = panel.shortcut;
  return {
    id: panelActionId(panel.id),
    label: panel.title,
    shortcut: key,
    // A panel's key works wherever the focus is, with Shift or without, but with no other modifier.
    keyScope: key ? "window" : undefined,
    matches: (e) => e.key === key && !e.ctrlKey && !e.altKey && !e.metaKey,
    perform: ({ announce }) => togglePanel(panel.id, announce),
  };
}

// Every registered panel has its toggle action, panels registered later too.
const toggled = new Map<string, PanelDefinition>();
function followPanels(): void {
  for (const panel of panelRegistry.list()) {
    if (toggled.get(panel.id) === panel) continue;
    toggled.set(panel.id, panel);
    actionRegistry.register(panelAction(panel));
  }
}
followPanels();
panelRegistry.onChange(followPanels);
