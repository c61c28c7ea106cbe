// The widgets every ribbon tab is built from.
import { useComputed } from "@preact/signals";
import { createContext, type ComponentChildren } from "preact";
import { useContext } from "preact/hooks";
import { actionRegistry, type ActionContext } from "./actions";
import { refocusActiveCell } from "./cellFocus";
import { Icon, ICON_PATHS } from "./icons";

export interface RibbonGroupProps {
  label: string;
  /** The host and announce the group's action buttons act with. */
  ctx?: ActionContext;
  children?: ComponentChildren;
  wrap?: boolean;
  class?: string;
  style?: string;
}

const GroupContext = createContext<ActionContext | null>(null);

/** A labelled group of ribbon buttons, the one every tab is built from. */
export function RibbonGroup({ label, ctx, children, wrap, class: extra, style }: RibbonGroupProps) {
  return (
    <GroupContext.Provider value={ctx ?? null}>
      <div class={extra ? `ribbon-group ${extra}` : "ribbon-group"} style={style} role="group" aria-label={label}>
        <div class={wrap ? "ribbon-group__buttons ribbon-group__buttons--wrap" : "ribbon-group__buttons"}>{children}</div>
        <div class="ribbon-group__label">{label}</div>
      </div>
    </GroupContext.Provider>
  );
}

export interface RibbonButtonProps {
  icon?: string;
  label?: string;
  onClick?: () => void;
  disabled?: boolean;
  pressed?: boolean;
  shortcut?: string;
  title?: string;
  ariaLabel?: string;
  attention?: boolean;
  symbol?: boolean;
}

/**
 * A label as two lines cut at the blank nearest its middle: a ribbon a little
 * too wide for its window writes the labels under icons so before it hides them.
 */
function labelLines(label: string) {
  let cut = -1;
  for (let i = label.indexOf(" "); i >= 0; i = label.indexOf(" ", i + 1)) {
    if (cut < 0 || Math.abs(label.length - 2 * i) < Math.abs(label.length - 2 * cut)) cut = i;
  }
  if (cut < 0) return label;
  return (
    <>
      <span class="ribbon-btn__line">{label.slice(0, cut)}</span> <span class="ribbon-btn__line">{label.slice(cut + 1)}</span>
    </>
  );
}

export function RibbonButton(p: RibbonButtonProps) {
  let cls = "ribbon-btn";
  if (p.pressed) cls += " ribbon-btn--active";
  if (p.attention) cls += " ribbon-btn--attention";
  if (p.symbol) cls += " ribbon-btn--symbol";
  if (!p.icon) cls += " ribbon-btn--text";
  const tip = (p.title ?? p.label ?? "") + (p.shortcut ? ` (${p.shortcut})` : "");
  return (
    <button
      type="button"
      class={cls}
      title={tip}
      aria-label={p.ariaLabel ?? p.title}
      aria-pressed={p.pressed === undefined ? undefined : p.pressed}
      disabled={p.disabled}
      onClick={p.onClick}
    >
      {p.icon !== undefined &&
        (Object.hasOwn(ICON_PATHS, p.icon) ? (
          <Icon name={p.icon} />
        ) : (
          <span class="ribbon-btn__glyph" aria-hidden="true">
            {p.icon}
          </span>
        ))}
      {p.label !== undefined && <span class="ribbon-btn__label">{p.icon !== undefined ? labelLines(p.label) : p.label}</span>}
    </button>
  );
}

export type ActionButtonProps = Omit<RibbonButtonProps, "onClick" | "disabled" | "shortcut"> & {
  action: string;
  /** The host and announce it acts with; its group's unless given. */
  ctx?: ActionContext;
};

/**
 * A ribbon button for an action: its shortcut, what it does and when it is
 * enabled. The enabled state is computed apart, so typing in a row renders
 * the button again only when that state changes.
 */
export function ActionButton({ action: id, ctx, ...rest }: ActionButtonProps) {
  const group = useContext(GroupContext);
  const action = actionRegistry.get(id);
  const enabled = useComputed(() => action?.enabled?.() ?? true).value;
  if (!action) return null;
  const context = ctx ?? group;
  return <RibbonButton {...rest} shortcut={action.shortcut} disabled={!enabled} onClick={() => context && action.perform?.(context)} />;
}

export interface SelectOption {
  value: string;
  label: string;
  title?: string;
}

export interface RibbonSelectProps {
  label: string;
  value: string;
  options?: SelectOption[];
  groups?: { label: string; options: SelectOption[] }[];
  onChange(value: string): void;
  wide?: boolean;
  title?: string;
}

export function RibbonSelect(p: RibbonSelectProps) {
  return (
    <label class="ribbon-select-container" title={p.title}>
      <span class="ribbon-label">{p.label}</span>
      <select
        class={p.wide ? "ribbon-select ribbon-select--wide" : "ribbon-select"}
        value={p.value}
        onMouseDown={(e) => e.stopPropagation()}
        onChange={(e) => {
          p.onChange((e.currentTarget as HTMLSelectElement).value);
          refocusActiveCell();
        }}
      >
        {(p.options ?? []).map((o) => (
          <option key={o.value} value={o.value} title={o.title}>
            {o.label}
          </option>
        ))}
        {(p.groups ?? []).map((g) => (
          <optgroup key={g.label} label={g.label}>
            {g.options.map((o) => (
              <option key={o.value} value={o.value} title={o.title}>
                {o.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
    </label>
  );
}

export interface RibbonTabButtonProps {
  id: string;
  label: string;
  activeTab: string;
  contextual?: boolean;
  onSelect(id: string): void;
}

export function RibbonTabButton({ id, label, activeTab, contextual, onSelect }: RibbonTabButtonProps) {
  const selected = id === activeTab;
  let cls = "ribbon__tab";
  if (selected) cls += " ribbon__tab--active";
  if (contextual) cls += " ribbon__tab--contextual";
  return (
    <button
      type="button"
      role="tab"
      id={`ribbon-tab-${id}`}
      aria-controls={`ribbon-panel-${id}`}
      aria-selected={selected}
      tabIndex={selected ? 0 : -1}
      class={cls}
      title={contextual ? `${label} tools for the active row` : undefined}
      onClick={() => onSelect(id)}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          onSelect(id);
        }
      }}
    >
      {label}
    </button>
  );
}
