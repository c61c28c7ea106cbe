// One side of the dock layout: tabs of the side's open panels, the active
// panel's content, the panel menu, the move button and the resize handle.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { runKey } from "../editor";
import { formatMessage } from "../i18n";
import type { HostAdapter } from "../host";
import { FoldedDock } from "./FoldedDock";
import { DOCK_KEY_SCOPE, PANEL_TAB_KEY_SCOPE, type DockKeys, type PanelTabKeys } from "./keyActions";
import { panelLayout } from "./layout";
import { panelTitle, type DockSide, type PanelDefinition } from "./registry";
import { PanelResizeHandle } from "./ResizeHandle";

export type TabDensity = "full" | "compact" | "menu";

export interface DockPanelProps {
  side: DockSide;
  host: HostAdapter;
  announce: (message: string) => void;
}

const tabId = (side: DockSide, id: string) => `panel-tab-${side}-${id}`;
const contentId = (side: DockSide) => `panel-content-${side}`;

function focusTab(side: DockSide, id: string) {
  requestAnimationFrame(() => document.getElementById(tabId(side, id))?.focus());
}

/** Whether the strip and every tab title show their content whole (1 px tolerance). */
function fits(strip: HTMLElement): boolean {
  if (strip.scrollWidth > strip.clientWidth + 1) return false;
  for (const title of strip.querySelectorAll<HTMLElement>(".panel-dock__tab-title")) {
    if (title.scrollWidth > title.clientWidth + 1) return false;
  }
  return true;
}

/** Moves the focus into a panel's content: its widget's current item, else its first control, else the content itself. */
function focusPanelContent(content: HTMLElement): void {
  const target =
    content.querySelector<HTMLElement>(':is([role="tree"], [role="listbox"], [role="grid"]) [tabindex="0"]') ??
    content.querySelector<HTMLElement>('button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [href], [tabindex="0"]');
  if (target) target.focus();
  else {
    content.tabIndex = -1;
    content.focus();
  }
}

export function measureDensity(strip: HTMLElement): TabDensity {
  // Measured without the room a hovered tab's close button takes for a moment.
  strip.dataset.measuring = "";
  try {
    for (const density of ["full", "compact"] as const) {
      strip.dataset.density = density;
      if (fits(strip)) return density;
    }
    strip.dataset.density = "menu";
    return "menu";
  } finally {
    delete strip.dataset.measuring;
  }
}

export function DockPanel({ side, host, announce }: DockPanelProps) {
  const visible = panelLayout.visiblePanels(side);
  const active = panelLayout.activePanel(side);
  const width = panelLayout.shownWidth(side);
  const folded = panelLayout.isFolded(side);
  const { min, max } = panelLayout.widthRange(side);
  const other: DockSide = side === "left" ? "right" : "left";

  const strip = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const moreRef = useRef<HTMLButtonElement>(null);
  const [density, setDensity] = useState<TabDensity>("full");
  const [measuring, setMeasuring] = useState(true);
  const [menuOpen, setMenuOpen] = useState(false);

  const visibleKey = visible.map((p) => p.id).join("\n");
  const activeId = active?.id ?? null;

  // A panel that goes away with the focus in it (a function key swaps or hides
  // it) would drop the focus on the page: it moves into the panel now shown,
  // else to the editor.
  const dock = useRef<HTMLDivElement>(null);
  const hadFocus = useRef(false);
  hadFocus.current = !!dock.current?.contains(document.activeElement);
  useLayoutEffect(() => {
    if (!hadFocus.current) return;
    const focused = document.activeElement;
    if (focused && focused !== document.body && focused.isConnected) return;
    const content = document.getElementById(contentId(side));
    if (content) focusPanelContent(content);
    else if (folded) dock.current?.querySelector<HTMLElement>('[tabindex="0"]')?.focus();
    else document.getElementById("editor-main")?.focus();
  }, [visibleKey, activeId, folded]);

  // Measure with every tab drawn, then settle; only when what decides the fit changes.
  useLayoutEffect(() => setMeasuring(true), [width, visibleKey, activeId, folded]);
  useLayoutEffect(() => {
    if (!measuring || !strip.current) return;
    setDensity(measureDensity(strip.current));
    setMeasuring(false);
  }, [measuring, folded]);

  useEffect(() => {
    if (!menuOpen) return;
    menuRef.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus();
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (menuRef.current?.contains(target) || moreRef.current?.contains(target)) return;
      setMenuOpen(false);
    };
    document.addEventListener("mousedown", onDown, true);
    return () => document.removeEventListener("mousedown", onDown, true);
  }, [menuOpen]);

  if (visible.length === 0 || active === null) return null;
  if (folded) {
    return (
      <div ref={dock} class={`panel-dock panel-dock--${side} panel-dock--folded`} style={{ width: `${width}px` }}>
        <FoldedDock side={side} panels={visible} active={active} announce={announce} />
      </div>
    );
  }

  const shownDensity: TabDensity = measuring ? "full" : density;
  const tabs = shownDensity === "menu" && !measuring ? [active] : visible;

  const closePanel = (panel: PanelDefinition) => {
    panelLayout.close(panel.id);
    announce(formatMessage("panel.announce.closed", "{title} panel closed", { title: panelTitle(panel) }));
  };

  const choose = (panel: PanelDefinition) => {
    panelLayout.activate(side, panel.id);
    focusTab(side, panel.id);
  };

  const onTabKeyDown = (event: KeyboardEvent, panel: PanelDefinition) => {
    const tab: PanelTabKeys = { close: () => closePanel(panel) };
    if (runKey(PANEL_TAB_KEY_SCOPE, event, { typing: false, field: false }, tab)) return;
    // The arrows, Home and End move along the tabs.
    const index = visible.findIndex((p) => p.id === panel.id);
    let target: PanelDefinition | undefined;
    switch (event.key) {
      case "ArrowRight":
        target = visible[(index + 1) % visible.length];
        break;
      case "ArrowLeft":
        target = visible[(index - 1 + visible.length) % visible.length];
        break;
      case "Home":
        target = visible[0];
        break;
      case "End":
        target = visible[visible.length - 1];
        break;
      default:
        return;
    }
    event.preventDefault();
    if (target) choose(target);
  };

  const onMenuKeyDown = (event: KeyboardEvent) => {
    const items = [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]') ?? [])];
    const index = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") {
      setMenuOpen(false);
      moreRef.current?.focus();
    } else if (event.key === "ArrowDown") items[(index + 1) % items.length]?.focus();
    else if (event.key === "ArrowUp") items[(index - 1 + items.length) % items.length]?.focus();
    else return;
    event.preventDefault();
    event.stopPropagation();
  };

  const move = () => {
    const title = panelTitle(active);
    panelLayout.moveToSide(active.id, other);
    announce(formatMessage("panel.announce.moved", "{title} panel moved to the {side, select, left {left} other {right}}", { title, side: other }));
    focusTab(other, active.id);
  };

  // A dock the user unfolded in a window too small for it folds back: Escape in it, or a click on its shown tab.
  const foldable = panelLayout.canFold(side);
  const onDockKeyDown = (event: KeyboardEvent) => {
    if (!foldable || event.defaultPrevented) return;
    const keys: DockKeys = { fold: () => panelLayout.fold(side) };
    runKey(DOCK_KEY_SCOPE, event, { typing: false, field: false }, keys);
  };

  const handle = (
    <PanelResizeHandle
      side={side}
      width={width}
      min={min}
      max={max}
      label={formatMessage("panel.resize", "Resize {side, select, left {left} other {right}} panel", { side })}
      onResize={(w) => panelLayout.setWidth(side, w)}
      onReset={() => {
        panelLayout.resetWidth(side);
        announce(formatMessage("panel.announce.widthReset", "Panel width reset"));
      }}
    />
  );

  const activeTitle = panelTitle(active);
  const body = (
    <div class="panel-dock__body">
      <div class="panel-dock__header">
        <div
          ref={strip}
          class="panel-dock__tabs"
          role="tablist"
          aria-label={formatMessage("panel.dockLabel", "{side, select, left {Left} other {Right}} panels", { side })}
          data-density={shownDensity}
        >
          {tabs.map((panel) => {
            const title = panelTitle(panel);
            const selected = panel.id === active.id;
            return (
              <div
                key={panel.id}
                id={tabId(side, panel.id)}
                class={`panel-dock__tab${selected ? " panel-dock__tab--active" : ""}`}
                role="tab"
                aria-selected={selected}
                // The content shows only the selected tab's panel; the web view takes any tab
                // whose controlled panel holds the focus for a selected one.
                aria-controls={selected ? contentId(side) : undefined}
                aria-label={title}
                title={title}
                tabIndex={selected ? 0 : -1}
                onClick={() => (selected && foldable ? panelLayout.fold(side) : panelLayout.activate(side, panel.id))}
                onKeyDown={(e) => onTabKeyDown(e, panel)}
              >
                {panel.icon && (
                  <span class="panel-dock__tab-icon" aria-hidden="true">
                    {panel.icon}
                  </span>
                )}
                <span class="panel-dock__tab-title">{title}</span>
                <button
                  type="button"
                  class="panel-dock__tab-close"
                  tabIndex={-1}
                  aria-label={formatMessage("panel.close", "Close {title}", { title })}
                  title={formatMessage("common.close", "Close")}
                  onClick={(e) => {
                    e.stopPropagation();
                    closePanel(panel);
                  }}
                >
                  ×
                </button>
              </div>
            );
          })}
        </div>
        {visible.length > 1 && (
          <button
            ref={moreRef}
            type="button"
            class={`panel-dock__more${shownDensity === "menu" ? " panel-dock__more--needed" : ""}`}
            aria-label={formatMessage("panel.choose", "Choose panel ({count} on this side)", { count: visible.length })}
            title={formatMessage("panel.allOnSide", "All panels on this side")}
            aria-haspopup="menu"
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen(!menuOpen)}
          >
            {shownDensity === "menu" ? `▾ ${visible.length}` : "▾"}
          </button>
        )}
        <button
          type="button"
          class="panel-dock__move"
          aria-label={formatMessage("panel.moveTo", "Move {title} to the {side, select, left {left} other {right}}", {
            title: activeTitle,
            side: other,
          })}
          title={formatMessage("panel.moveToShort", "Move to the {side, select, left {left} other {right}}", { side: other })}
          onClick={move}
        >
          {side === "left" ? "⇥" : "⇤"}
        </button>
        {menuOpen && visible.length > 1 && (
          <div ref={menuRef} class="panel-dock__menu" role="menu" onKeyDown={onMenuKeyDown}>
            {visible.map((panel) => (
              <button
                key={panel.id}
                type="button"
                role="menuitemradio"
                aria-checked={panel.id === active.id}
                class="panel-dock__menu-item"
                onClick={() => {
                  setMenuOpen(false);
                  choose(panel);
                }}
              >
                <span aria-hidden="true">{panel.icon ?? "▣"}</span>
                <span>{panelTitle(panel)}</span>
              </button>
            ))}
          </div>
        )}
      </div>
      <div
        id={contentId(side)}
        class="panel-dock__content"
        role="tabpanel"
        aria-labelledby={tabId(side, active.id)}
        key={active.id}
      >
        {active.render({ host, announce })}
      </div>
    </div>
  );

  return (
    <div ref={dock} class={`panel-dock panel-dock--${side}`} style={{ width: `${width}px` }} onKeyDown={onDockKeyDown}>
      {side === "right" && handle}
      {body}
      {side === "left" && handle}
    </div>
  );
}
