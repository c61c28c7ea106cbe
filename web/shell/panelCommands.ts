// Showing and hiding a panel from a key or a ribbon button, with what the
// user hears about it.
import type { Announce } from "../host";
import { formatMessage } from "../i18n";
import { panelLayout, panelRegistry, panelTitle } from "../panels";

function announceShown(id: string, announce: Announce): void {
  const title = panelTitle(panelRegistry.get(id));
  announce(
    panelLayout.isOpen(id)
      ? formatMessage("panel.announce.shown", "{title} panel shown", { title })
      : formatMessage("panel.announce.hidden", "{title} panel hidden", { title }),
  );
}

/** Hides an open panel, shows a closed one; a panel that is not registered is left alone. */
export function togglePanel(id: string, announce: Announce): void {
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
