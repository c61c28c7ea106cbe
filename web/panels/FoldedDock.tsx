// A dock folded for want of room: a strip with a tab for each of its panels,
// which unfolds the dock on that panel.
import { formatMessage } from "../i18n";
import { panelLayout } from "./layout";
import { panelTitle, type DockSide, type PanelDefinition } from "./registry";

export interface FoldedDockProps {
  side: DockSide;
  panels: PanelDefinition[];
  active: PanelDefinition;
  announce: (message: string) => void;
}

export function FoldedDock({ side, panels, active, announce }: FoldedDockProps) {
  const unfold = (panel: PanelDefinition) => {
    panelLayout.activate(side, panel.id);
    announce(formatMessage("panel.announce.shown", "{title} panel shown", { title: panelTitle(panel) }));
  };
  // One stop in the tab order; the arrows move along the strip.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    const buttons = [...(event.currentTarget as HTMLElement).querySelectorAll<HTMLElement>("button")];
    const index = buttons.indexOf(document.activeElement as HTMLElement);
    const step = event.key === "ArrowDown" ? 1 : buttons.length - 1;
    buttons[(index + step) % buttons.length]?.focus();
    event.preventDefault();
  };
  return (
    <div
      class="panel-dock__folded"
      role="toolbar"
      aria-orientation="vertical"
      aria-label={formatMessage("panel.dockLabel", "{side, select, left {Left} other {Right}} panels", { side })}
      onKeyDown={onKeyDown}
    >
      {panels.map((panel) => {
        const title = panelTitle(panel);
        const current = panel.id === active.id;
        return (
          <button
            key={panel.id}
            type="button"
            class={`panel-dock__folded-tab${current ? " panel-dock__folded-tab--active" : ""}`}
            title={title}
            tabIndex={current ? 0 : -1}
            onClick={() => unfold(panel)}
          >
            <span class="panel-dock__folded-label">
              {panel.icon && (
                <span class="panel-dock__tab-icon" aria-hidden="true">
                  {panel.icon}
                </span>
              )}
              <span>{title}</span>
            </span>
          </button>
        );
      })}
    </div>
  );
}
