// The dock layout: which panels sit on which side, which are open, how wide
// each dock is. Every change replaces the whole record and is stored at once.
import { batch, computed, signal, type ReadonlySignal } from "@preact/signals";
import { EDITOR_MIN_WIDTH } from "../editor";
import { defineMessage, type MessageDescriptor } from "../i18n";
import { DOCK_SIDES, panelRegistry, type DockSide, type PanelDefinition, type PanelRegistry } from "./registry";

interface DockSideLayout {
  panelIds: string[];
  activeId: string | null;
  /** CSS pixels; 0 = not set yet. */
  width: number;
}

export interface DockLayout {
  left: DockSideLayout;
  right: DockSideLayout;
  /** A panel is open only when its entry is exactly true. */
  open: Record<string, boolean>;
}

export interface LayoutPreset {
  id: string;
  title: MessageDescriptor;
  description: MessageDescriptor;
  left: string[];
  right: string[];
}

export const LAYOUT_STORAGE_KEY = "braille-panel-layout";
const MIN_PANEL_WIDTH = 160;
const DEFAULT_DOCK_WIDTH = 240;
const MAX_DOCK_SHARE = 0.5;
/** A stored width beyond this is damage, not a choice: no screen is that wide. */
const MAX_STORED_WIDTH = 10000;
/** What a folded dock keeps of its width: a strip of its panels' tabs. */
export const FOLDED_DOCK_WIDTH = 32;

export const LAYOUT_PRESETS: readonly LayoutPreset[] = [
  {
    id: "editing",
    title: defineMessage("layout.editing", "Editing"),
    description: defineMessage("layout.editingDescription", "Documents only — the widest editor"),
    left: ["documents"],
    right: [],
  },
  {
    id: "transcribing",
    title: defineMessage("layout.transcribing", "Transcribing"),
    description: defineMessage("layout.transcribingDescription", "Source image and the assistant next to the editor"),
    left: ["documents"],
    right: ["source", "assistant"],
  },
  {
    id: "proofing",
    title: defineMessage("layout.proofing", "Proofing"),
    description: defineMessage("layout.proofingDescription", "Structure and the printed pages"),
    left: ["documents", "structure"],
    right: ["preview"],
  },
];

/** The small part of Web Storage the layout uses. */
export interface LayoutStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function defaultStorage(): LayoutStorage | null {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
}

function emptyLayout(): DockLayout {
  return {
    left: { panelIds: [], activeId: null, width: 0 },
    right: { panelIds: [], activeId: null, width: 0 },
    open: {},
  };
}

function copyLayout(layout: DockLayout): DockLayout {
  return {
    left: { ...layout.left, panelIds: [...layout.left.panelIds] },
    right: { ...layout.right, panelIds: [...layout.right.panelIds] },
    open: { ...layout.open },
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function readSide(value: unknown, taken: Set<string>): DockSideLayout {
  const side: DockSideLayout = { panelIds: [], activeId: null, width: 0 };
  if (!isRecord(value)) return side;
  if (Array.isArray(value.panelIds)) {
    for (const id of value.panelIds) {
      // A panel sits on one side once; repeats are damage.
      if (typeof id === "string" && !taken.has(id)) {
        taken.add(id);
        side.panelIds.push(id);
      }
    }
  }
  if (typeof value.activeId === "string") side.activeId = value.activeId;
  const width = value.width;
  if (typeof width === "number" && Number.isFinite(width) && width > 0 && width <= MAX_STORED_WIDTH) {
    side.width = Math.round(width);
  }
  return side;
}

/**
 * Reads a stored layout field by field; whatever has the wrong shape falls back
 * to the empty value of that field, so no stored text can stop the app.
 */
export function parseStoredLayout(text: string | null): DockLayout {
  if (!text) return emptyLayout();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return emptyLayout();
  }
  if (!isRecord(value)) return emptyLayout();
  const taken = new Set<string>();
  const open: Record<string, boolean> = {};
  if (isRecord(value.open)) {
    for (const [id, flag] of Object.entries(value.open)) {
      if (typeof flag === "boolean") setOpenFlag(open, id, flag);
    }
  }
  return { left: readSide(value.left, taken), right: readSide(value.right, taken), open };
}

/** Places every registered panel that is on neither side (pure). */
export function reconcileLayout(layout: DockLayout, panels: readonly PanelDefinition[]): DockLayout {
  const next = copyLayout(layout);
  for (const panel of panels) {
    if (next.left.panelIds.includes(panel.id) || next.right.panelIds.includes(panel.id)) continue;
    const side = next[panel.defaultSide];
    if (side.width === 0) side.width = panel.defaultWidth;
    side.panelIds.push(panel.id);
    if (!Object.hasOwn(next.open, panel.id)) setOpenFlag(next.open, panel.id, panel.defaultOpen);
  }
  for (const sideName of DOCK_SIDES) {
    const side = next[sideName];
    if (side.activeId !== null && !side.panelIds.includes(side.activeId)) side.activeId = null;
  }
  return next;
}

function setOpenFlag(open: Record<string, boolean>, id: string, flag: boolean): void {
  // defineProperty keeps an id such as "__proto__" an ordinary key.
  Object.defineProperty(open, id, { value: flag, enumerable: true, writable: true, configurable: true });
}

function otherSide(side: DockSide): DockSide {
  return side === "left" ? "right" : "left";
}

/** How a dock is shown: its width on screen, and whether it is folded to its strip of tabs. */
export interface DockFit {
  width: number;
  folded: boolean;
}

/** What a dock with open panels asks for: the width it is set to and the least it can take. */
export interface DockDemand {
  width: number;
  min: number;
}

/** The order in which docks give way: the right (the source, the assistant) before the documents. */
const GIVING_WAY: readonly DockSide[] = ["right", "left"];

/**
 * How the docks are shown in a workspace that keeps `reserve` pixels for the
 * editor. They keep their set widths while these fit; else they give way down
 * to their minimum widths, the right dock first; when even that is too much, a
 * dock folds to its strip and the others get their set widths back as far as
 * they fit. `kept` is the dock the user unfolded: it folds last, and rather
 * than fold it stays at its minimum width. Nothing gives way before the
 * workspace width is known.
 */
export function fitDocks(
  workspace: number,
  reserve: number,
  docks: Partial<Record<DockSide, DockDemand>>,
  kept: DockSide | null,
): Record<DockSide, DockFit> {
  const fit: Record<DockSide, DockFit> = {
    left: { width: docks.left?.width ?? 0, folded: false },
    right: { width: docks.right?.width ?? 0, folded: false },
  };
  if (workspace <= 0) return fit;
  const shown = GIVING_WAY.filter((side) => docks[side]);
  const folding = kept && shown.includes(kept) ? [...shown.filter((side) => side !== kept), kept] : shown;
  const room = workspace - reserve;
  for (let folds = 0; ; folds++) {
    const open = shown.filter((side) => !folding.slice(0, folds).includes(side));
    let over = open.reduce((sum, side) => sum + docks[side]!.width, 0) - (room - folds * FOLDED_DOCK_WIDTH);
    for (const side of open) {
      const { width, min } = docks[side]!;
      const cut = Math.max(0, Math.min(over, width - min));
      fit[side] = { width: width - cut, folded: false };
      over -= cut;
    }
    if (over <= 0 || open.length === 0) return fit;
    const next = folding[folds]!;
    if (open.length === 1 && next === kept) {
      fit[next] = { width: Math.min(docks[next]!.width, docks[next]!.min), folded: false };
      return fit;
    }
    fit[next] = { width: FOLDED_DOCK_WIDTH, folded: true };
  }
}

export class PanelLayout {
  private readonly state;
  private readonly workspace = signal(0);
  /** The dock the user unfolded while docks had to fold; forgotten when the window changes width. */
  private readonly kept = signal<DockSide | null>(null);
  readonly layout: ReadonlySignal<DockLayout>;
  /** How each dock is shown in the current workspace. */
  readonly fit: ReadonlySignal<Record<DockSide, DockFit>>;

  constructor(
    private readonly registry: PanelRegistry = panelRegistry,
    private readonly storage: LayoutStorage | null = defaultStorage(),
  ) {
    let stored: string | null = null;
    try {
      stored = this.storage?.getItem(LAYOUT_STORAGE_KEY) ?? null;
    } catch {
      stored = null;
    }
    this.state = signal(reconcileLayout(parseStoredLayout(stored), registry.list()));
    this.layout = this.state;
    registry.onChange(() => {
      this.state.value = reconcileLayout(this.state.value, this.registry.list());
    });
    this.fit = computed(() => this.fitFor(this.kept.value));
  }

  private fitFor(kept: DockSide | null): Record<DockSide, DockFit> {
    const demand = (side: DockSide): DockDemand | undefined =>
      this.activePanel(side) ? { width: this.dockWidth(side), min: this.minWidth(side) } : undefined;
    return fitDocks(this.workspace.value, EDITOR_MIN_WIDTH, { left: demand("left"), right: demand("right") }, kept);
  }

  /** The width the dock is shown at: its set width, or less while it gives way to the editor. */
  shownWidth(side: DockSide): number {
    return this.fit.value[side].width;
  }

  /** Whether the dock shows only its strip of tabs, for want of room. */
  isFolded(side: DockSide): boolean {
    return this.fit.value[side].folded;
  }

  /** Workspace width as last reported (0 until the first report). */
  get workspaceWidth(): number {
    return this.workspace.value;
  }

  isOpen(id: string): boolean {
    const open = this.state.value.open;
    return Object.hasOwn(open, id) && open[id] === true;
  }

  visiblePanels(side: DockSide): PanelDefinition[] {
    const layout = this.state.value;
    return layout[side].panelIds
      .filter((id) => layout.open[id] === true && Object.hasOwn(layout.open, id) && this.registry.has(id))
      .map((id) => this.registry.get(id));
  }

  activePanel(side: DockSide): PanelDefinition | null {
    const visible = this.visiblePanels(side);
    const activeId = this.state.value[side].activeId;
    return visible.find((p) => p.id === activeId) ?? visible[0] ?? null;
  }

  dockWidth(side: DockSide): number {
    const width = this.state.value[side].width;
    if (width !== 0) return width;
    return this.activePanel(side)?.defaultWidth ?? DEFAULT_DOCK_WIDTH;
  }

  private minWidth(side: DockSide): number {
    let min = MIN_PANEL_WIDTH;
    for (const panel of this.visiblePanels(side)) min = Math.max(min, panel.minWidth ?? MIN_PANEL_WIDTH);
    return min;
  }

  /**
   * The side's width limits; `max` is null before the workspace width is known.
   * A dock takes no more than the editor and the other dock leave it.
   */
  widthRange(side: DockSide): { min: number; max: number | null } {
    const min = this.minWidth(side);
    const workspace = this.workspace.value;
    if (workspace <= 0) return { min, max: null };
    const room = workspace - EDITOR_MIN_WIDTH - this.shownWidth(otherSide(side));
    return { min, max: Math.max(min, Math.min(Math.floor(workspace * MAX_DOCK_SHARE), room)) };
  }

  clampWidth(side: DockSide, width: number): number {
    const { min, max } = this.widthRange(side);
    let result = Math.max(width, min);
    if (max !== null) result = Math.min(result, max);
    return Math.round(result);
  }

  open(id: string): void {
    if (!this.registry.has(id)) return;
    const side = this.sideOf(this.state.value, id) ?? this.registry.get(id).defaultSide;
    this.update((layout) => {
      if (!layout[side].panelIds.includes(id)) layout[side].panelIds.push(id);
      setOpenFlag(layout.open, id, true);
      layout[side].activeId = id;
    });
    this.unfold(side);
  }

  close(id: string): void {
    this.update((layout) => {
      setOpenFlag(layout.open, id, false);
      for (const sideName of DOCK_SIDES) {
        if (layout[sideName].activeId === id) layout[sideName].activeId = firstOtherOpen(layout, sideName, id);
      }
    });
  }

  /** Hides an open panel; shows a closed one, or one whose dock is folded. */
  toggle(id: string): void {
    const side = this.sideOf(this.state.value, id);
    if (this.isOpen(id) && !(side && this.isFolded(side))) this.close(id);
    else this.open(id);
  }

  activate(side: DockSide, id: string): void {
    if (!this.state.value[side].panelIds.includes(id)) return;
    this.update((layout) => {
      layout[side].activeId = id;
      setOpenFlag(layout.open, id, true);
    });
    this.unfold(side);
  }

  /** A panel asked for on a folded dock unfolds it; the other dock folds first when both do not fit. */
  private unfold(side: DockSide): void {
    if (this.isFolded(side)) this.kept.value = side;
  }

  /** Whether the dock is shown only because the user unfolded it: folding gives its room back. */
  canFold(side: DockSide): boolean {
    return this.kept.value === side && this.fitFor(null)[side].folded;
  }

  /** Folds a dock the user unfolded back to its strip; the docks are laid out as the window alone decides. */
  fold(side: DockSide): void {
    if (this.canFold(side)) this.kept.value = null;
  }

  moveToSide(id: string, side: DockSide): void {
    const from = this.sideOf(this.state.value, id);
    if (from === null || from === side) return;
    this.update((layout) => {
      const old = layout[from];
      old.panelIds = old.panelIds.filter((p) => p !== id);
      if (old.activeId === id) old.activeId = firstOtherOpen(layout, from, id);
      layout[side].panelIds.push(id);
      if (layout.open[id] === true) layout[side].activeId = id;
    });
    if (this.isOpen(id)) this.unfold(side);
  }

  setWorkspaceWidth(px: number): void {
    const width = Number.isFinite(px) && px > 0 ? px : 0;
    if (width === this.workspace.peek()) return;
    // A window of another width lays the docks out afresh.
    batch(() => {
      this.workspace.value = width;
      this.kept.value = null;
    });
  }

  /** Sets the width the user chose; a width the dock already shows changes nothing. */
  setWidth(side: DockSide, width: number): void {
    const clamped = this.clampWidth(side, width);
    if (clamped === this.shownWidth(side)) return;
    this.update((layout) => {
      layout[side].width = clamped;
    });
  }

  resetWidth(side: DockSide): void {
    this.setWidth(side, this.activePanel(side)?.defaultWidth ?? DEFAULT_DOCK_WIDTH);
  }

  applyPreset(preset: LayoutPreset): void {
    this.update((layout) => {
      for (const id of Object.keys(layout.open)) setOpenFlag(layout.open, id, false);
      for (const sideName of DOCK_SIDES) {
        const ids = (sideName === "left" ? preset.left : preset.right).filter((id) => this.registry.has(id));
        const other = layout[otherSide(sideName)];
        for (const id of ids) {
          if (other.panelIds.includes(id)) {
            other.panelIds = other.panelIds.filter((p) => p !== id);
            if (other.activeId === id) other.activeId = null;
          }
          setOpenFlag(layout.open, id, true);
        }
        const side = layout[sideName];
        side.panelIds = [...ids, ...side.panelIds.filter((p) => !ids.includes(p))];
        side.activeId = ids[0] ?? firstOtherOpen(layout, sideName, null);
      }
    });
  }

  resetLayout(): void {
    this.update(() => reconcileLayout(emptyLayout(), this.registry.list()));
  }

  private sideOf(layout: DockLayout, id: string): DockSide | null {
    for (const side of DOCK_SIDES) if (layout[side].panelIds.includes(id)) return side;
    return null;
  }

  /** The one update step: change a copy, publish it, store it. */
  private update(change: (layout: DockLayout) => DockLayout | void): void {
    const copy = copyLayout(this.state.value);
    const next = change(copy) ?? copy;
    this.state.value = next;
    try {
      this.storage?.setItem(LAYOUT_STORAGE_KEY, JSON.stringify(next));
    } catch {
      // A full or missing storage keeps the layout for this run only.
    }
  }
}

function firstOtherOpen(layout: DockLayout, side: DockSide, except: string | null): string | null {
  return layout[side].panelIds.find((p) => p !== except && layout.open[p] === true && Object.hasOwn(layout.open, p)) ?? null;
}

export const panelLayout = new PanelLayout();
