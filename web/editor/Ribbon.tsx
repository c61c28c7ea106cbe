// The command bar above the editor: the strip of registered tabs and the shown tab's content.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { ModuleRegistry, rowTypeDisplayName } from "../braille";
import { formatDescriptor, formatMessage } from "../i18n";
import { performAction, shortcutOf } from "./actions";
import { Icon } from "./icons";
import { activeRowType } from "./palettes";
import { displayedTab, followEditing, shownTabs } from "./ribbonRules";
import { ribbonTabRegistry, type TabProps } from "./ribbonTabs";
import { RibbonTabButton } from "./ribbonWidgets";
import { uiState } from "./uiState";

function contextualTabOfActiveRow(): string | undefined {
  const type = activeRowType();
  if (!type || !ModuleRegistry.has(type)) return undefined;
  const id = ModuleRegistry.get(type).ribbonTab;
  return id !== undefined && ribbonTabRegistry.get(id)?.contextual ? id : undefined;
}

const isContextual = (id: string) => ribbonTabRegistry.get(id)?.contextual === true;

export function Ribbon({ host, announce }: TabProps) {
  const contextual = contextualTabOfActiveRow();
  const editing = uiState.editingCell.value;
  const selected = uiState.activeTab.value;
  const collapsed = uiState.ribbonCollapsed.value;
  const definitions = ribbonTabRegistry.list();
  const tabs = shownTabs(
    definitions.filter((t) => !t.contextual).map((t) => t.id),
    contextual,
  );
  const shown = displayedTab(selected, tabs);
  const panel = useRef<HTMLDivElement>(null);
  const strip = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const next = followEditing(uiState.activeTab.peek(), editing, contextual, isContextual);
    if (next !== uiState.activeTab.peek()) uiState.setTab(next);
  }, [editing, contextual]);

  // Which ends of the panel hide groups, for the scroll arrows.
  const [hidden, setHidden] = useState({ before: false, after: false });
  const updateHidden = () => {
    const el = panel.current;
    if (!el) return;
    const before = el.scrollLeft > 1;
    const after = el.scrollLeft + el.clientWidth < el.scrollWidth - 1;
    setHidden((h) => (h.before === before && h.after === after ? h : { before, after }));
  };
  const scrollPanel = (direction: 1 | -1) => {
    const el = panel.current;
    if (el) el.scrollBy({ left: direction * Math.max(el.clientWidth * 0.8, 40), behavior: "smooth" });
  };

  useLayoutEffect(() => {
    const el = panel.current;
    if (!el) return;
    // A panel too wide for the window first draws its groups closer and writes
    // long labels on two lines; only when that is not enough it hides the labels.
    const measure = () => {
      el.classList.remove("ribbon__panel--narrow", "ribbon__panel--compact");
      for (const step of ["ribbon__panel--narrow", "ribbon__panel--compact"]) {
        if (el.scrollWidth <= el.clientWidth + 1) break;
        el.classList.add(step);
      }
      updateHidden();
    };
    measure();
    const parent = el.parentElement;
    if (!parent || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(parent);
    return () => observer.disconnect();
  }, [shown, collapsed]);

  const labelOf = (id: string) => {
    if (id === "special") {
      const type = activeRowType();
      if (type) return rowTypeDisplayName(type);
    }
    const def = definitions.find((t) => t.id === id);
    return def ? formatDescriptor(def.label) : id;
  };

  const choose = (id: string) => {
    uiState.setTab(id);
    if (uiState.ribbonCollapsed.peek()) uiState.toggleRibbonCollapsed();
  };

  const onStripKey = (e: KeyboardEvent) => {
    if (e.key !== "ArrowRight" && e.key !== "ArrowLeft") return;
    e.preventDefault();
    const i = tabs.indexOf(shown);
    const next = tabs[(i + (e.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length]!;
    uiState.setTab(next);
    requestAnimationFrame(() => strip.current?.querySelector<HTMLElement>(`#ribbon-tab-${next}`)?.focus());
  };

  const Content = definitions.find((t) => t.id === shown)?.content;
  const scrollLabel = {
    before: formatMessage("ribbon.scrollBack", "Show the groups before"),
    after: formatMessage("ribbon.scrollOn", "Show the groups after"),
  };
  const collapseText = collapsed
    ? formatMessage("ribbon.expand", "Expand the ribbon")
    : formatMessage("ribbon.collapse", "Collapse the ribbon");
  return (
    <div
      class={collapsed ? "ribbon ribbon--collapsed" : "ribbon"}
      role="toolbar"
      aria-label={formatMessage("ribbon.label", "Ribbon")}
      onMouseDown={(e) => {
        const target = e.target as HTMLElement;
        if (!target.closest("input, select, textarea")) e.preventDefault();
      }}
    >
      <div
        ref={strip}
        class="ribbon__tabs"
        role="tablist"
        aria-label={formatMessage("ribbon.tabsLabel", "Ribbon tabs")}
        onKeyDown={onStripKey}
        onDblClick={() => uiState.toggleRibbonCollapsed()}
      >
        {tabs.map((id) => (
          <RibbonTabButton
            key={id}
            id={id}
            label={labelOf(id)}
            activeTab={shown}
            contextual={isContextual(id)}
            onSelect={choose}
          />
        ))}
        <span class="ribbon__spacer" />
        <button
          type="button"
          class="ribbon__toggle"
          aria-label={collapseText}
          title={`${collapseText} (${shortcutOf("view.collapseRibbon")})`}
          aria-expanded={!collapsed}
          onClick={() => performAction("view.collapseRibbon", { host, announce })}
          onDblClick={(e) => e.stopPropagation()}
        >
          <Icon name={collapsed ? "expand" : "collapse"} />
        </button>
      </div>
      {!collapsed && (
        <div class="ribbon__body">
          <div
            ref={panel}
            id={`ribbon-panel-${shown}`}
            role="tabpanel"
            aria-labelledby={`ribbon-tab-${shown}`}
            class="ribbon__panel ribbon__panel--active"
            onScroll={updateHidden}
            onWheel={(e) => {
              // A wheel turned over groups that do not fit moves them sideways.
              const el = e.currentTarget as HTMLElement;
              if (e.deltaY === 0 || e.deltaX !== 0 || el.scrollWidth <= el.clientWidth) return;
              el.scrollLeft += e.deltaY;
              e.preventDefault();
            }}
          >
            {Content && <Content key={shown} host={host} announce={announce} />}
          </div>
          {/* The keyboard reaches every button by Tab, which scrolls it into view: the arrows are for the pointer. */}
          {(["before", "after"] as const).map(
            (end) =>
              hidden[end] && (
                <button
                  key={end}
                  type="button"
                  class={`ribbon__scroll ribbon__scroll--${end}`}
                  tabIndex={-1}
                  aria-label={scrollLabel[end]}
                  title={scrollLabel[end]}
                  onClick={() => scrollPanel(end === "before" ? -1 : 1)}
                >
                  {end === "before" ? "‹" : "›"}
                </button>
              ),
          )}
        </div>
      )}
    </div>
  );
}
