import { describe, expect, it } from "vitest";
import { defineMessage } from "../i18n";
import {
  fitDocks,
  FOLDED_DOCK_WIDTH,
  LAYOUT_PRESETS,
  LAYOUT_STORAGE_KEY,
  PanelLayout,
  parseStoredLayout,
  type LayoutStorage,
} from "./layout";
import { PanelRegistry, type DockSide, type PanelDefinition } from "./registry";

const SIX: [string, DockSide, number, number | undefined, boolean, string][] = [
  ["documents", "left", 240, 180, true, "F9"],
  ["structure", "left", 240, 180, false, "F10"],
  ["source", "right", 360, 220, true, "F8"],
  ["assistant", "right", 380, 260, true, "F7"],
  ["preview", "right", 260, 180, false, "F6"],
  ["properties", "right", 300, 220, false, "F4"],
];

function panel(id: string, side: DockSide, width: number, minWidth: number | undefined, open: boolean, key?: string): PanelDefinition {
  return {
    id,
    title: defineMessage(`panel.${id}`, id),
    defaultSide: side,
    defaultWidth: width,
    minWidth,
    defaultOpen: open,
    shortcut: key,
    render: () => null,
  };
}

class MemoryStorage implements LayoutStorage {
  values = new Map<string, string>();
  writes = 0;
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.writes++;
    this.values.set(key, value);
  }
}

function setup(stored?: string, panels = SIX) {
  const registry = new PanelRegistry();
  const storage = new MemoryStorage();
  if (stored !== undefined) storage.values.set(LAYOUT_STORAGE_KEY, stored);
  // Created before the registrations, as at start-up.
  const layout = new PanelLayout(registry, storage);
  for (const p of panels) registry.register(panel(...p));
  return { registry, storage, layout };
}

const ids = (panels: PanelDefinition[]) => panels.map((p) => p.id);

describe("fresh layout", () => {
  it("places the six panels on their default sides with the first panel's width", () => {
    const { layout, storage } = setup();
    const value = layout.layout.value;
    expect(value.left).toEqual({ panelIds: ["documents", "structure"], activeId: null, width: 240 });
    expect(value.right).toEqual({ panelIds: ["source", "assistant", "preview", "properties"], activeId: null, width: 360 });
    expect(ids(layout.visiblePanels("left"))).toEqual(["documents"]);
    expect(ids(layout.visiblePanels("right"))).toEqual(["source", "assistant"]);
    expect(layout.activePanel("right")?.id).toBe("source");
    expect(layout.dockWidth("left")).toBe(240);
    expect(layout.dockWidth("right")).toBe(360);
    // Reconciling after a registration publishes without storing.
    expect(storage.writes).toBe(0);
  });

  it("keeps the first tab position when an id is registered again", () => {
    const { registry, layout } = setup();
    registry.register({ ...panel("documents", "right", 500, 300, true), icon: "x" });
    expect(registry.list().map((p) => p.id)[0]).toBe("documents");
    expect(registry.get("documents").icon).toBe("x");
    expect(layout.layout.value.left.panelIds[0]).toBe("documents");
    expect(() => registry.get("nope")).toThrow("Unknown panel: nope");
  });
});

describe("width clamp", () => {
  it.each<[string, DockSide, number, number | null, string[], number]>([
    ["documents minimum", "left", 100, null, [], 180],
    ["no minimum of its own", "left", 100, null, ["close:documents", "open:extra"], 160],
    ["source minimum", "right", 100, null, ["close:assistant"], 220],
    ["source and assistant", "right", 100, null, [], 260],
    ["half the workspace", "left", 2000, 3001, [], 1500],
    ["what the editor and the other dock leave", "left", 900, 1401, [], 361],
    ["never below the minimum", "right", 900, 300, [], 260],
    ["unlimited before a report", "left", 5000, null, [], 5000],
    ["rounded", "left", 200.6, null, [], 201],
  ])("%s", (_name, side, width, workspace, actions, expected) => {
    const { layout, registry } = setup();
    registry.register(panel("extra", "left", 200, undefined, false));
    for (const action of actions) {
      const [verb, id] = action.split(":");
      if (verb === "close") layout.close(id);
      else layout.open(id);
    }
    if (workspace !== null) layout.setWorkspaceWidth(workspace);
    expect(layout.clampWidth(side, width)).toBe(expected);
  });

  it("stores a changed width and nothing when the width is what the dock already has", () => {
    const { layout, storage } = setup();
    layout.setWidth("left", 240);
    expect(storage.writes).toBe(0);
    layout.setWidth("left", 300);
    expect(layout.dockWidth("left")).toBe(300);
    expect(JSON.parse(storage.values.get(LAYOUT_STORAGE_KEY)!).left.width).toBe(300);
    layout.resetWidth("left");
    expect(layout.dockWidth("left")).toBe(240);
  });
});

describe("docks in a small window", () => {
  const LEFT = { width: 240, min: 180 };
  const RIGHT = { width: 360, min: 260 };
  const F = FOLDED_DOCK_WIDTH;
  // The editor keeps 680 px; what the two docks are shown at, "F" when folded.
  it.each<[string, number, DockSide | null, number | "F", number | "F"]>([
    ["both at their widths", 1280, null, 240, 360],
    ["the right gives way first", 1240, null, 240, 320],
    ["both at their minimum widths", 1120, null, 180, 260],
    ["the right folds, the left gets its width back", 1119, null, 240, "F"],
    ["the unfolded right stays, the left folds", 1024, "right", "F", 1024 - 680 - F],
    ["both fold", 800, null, "F", "F"],
    ["the unfolded dock keeps its minimum rather than fold", 800, "right", "F", 260],
    ["nothing gives way before the workspace is known", 0, null, 240, 360],
  ])("%s", (_name, workspace, kept, left, right) => {
    const fit = fitDocks(workspace, 680, { left: LEFT, right: RIGHT }, kept);
    const shown = (side: DockSide) => (fit[side].folded ? "F" : fit[side].width);
    expect([shown("left"), shown("right")]).toEqual([left, right]);
    if (left === "F") expect(fit.left.width).toBe(F);
  });

  it("folds a dock alone only when even its minimum width does not fit", () => {
    expect(fitDocks(900, 680, { left: LEFT }, null)).toEqual({ left: { width: 220, folded: false }, right: { width: 0, folded: false } });
    expect(fitDocks(800, 680, { left: LEFT }, null).left.folded).toBe(true);
  });

  it("unfolds a folded dock for a panel asked for until the window changes width, and keeps the stored widths", () => {
    const { layout, storage } = setup();
    layout.setWorkspaceWidth(1024);
    expect([layout.isFolded("left"), layout.isFolded("right"), layout.shownWidth("left")]).toEqual([false, true, 240]);
    // The Source panel is open on the folded dock: showing it unfolds the dock, and the documents fold instead.
    layout.toggle("source");
    expect([layout.isOpen("source"), layout.isFolded("left"), layout.isFolded("right"), layout.shownWidth("right")]).toEqual([true, true, false, 312]);
    // The handle offers no more than the editor leaves; asking for what is shown stores nothing.
    expect(layout.widthRange("right").max).toBe(312);
    const writes = storage.writes;
    layout.setWidth("right", 400);
    expect(storage.writes).toBe(writes);
    layout.setWorkspaceWidth(1024);
    expect(layout.isFolded("left")).toBe(true);
    layout.setWorkspaceWidth(1280);
    expect([layout.shownWidth("left"), layout.shownWidth("right"), layout.isFolded("left")]).toEqual([240, 360, false]);
    layout.setWorkspaceWidth(1024);
    expect([layout.isFolded("left"), layout.isFolded("right")]).toEqual([false, true]);
    const stored = JSON.parse(storage.values.get(LAYOUT_STORAGE_KEY)!);
    expect([stored.left.width, stored.right.width]).toEqual([240, 360]);
  });

  it("folds a dock the user unfolded back to its strip, and no dock that has its room", () => {
    const { layout } = setup();
    layout.setWorkspaceWidth(800);
    expect([layout.isFolded("left"), layout.isFolded("right")]).toEqual([true, true]);
    layout.activate("left", "documents");
    expect([layout.isFolded("left"), layout.canFold("left"), layout.canFold("right")]).toEqual([false, true, false]);
    layout.fold("left");
    expect([layout.isFolded("left"), layout.isFolded("right"), layout.canFold("left")]).toEqual([true, true, false]);
    // At 1024 px the left dock has its room: it does not fold.
    layout.setWorkspaceWidth(1024);
    layout.fold("left");
    expect([layout.isFolded("left"), layout.isFolded("right")]).toEqual([false, true]);
    // The right one unfolded there folds back, and the left one has its width back.
    layout.activate("right", "source");
    expect([layout.isFolded("left"), layout.canFold("right")]).toEqual([true, true]);
    layout.fold("right");
    expect([layout.isFolded("left"), layout.isFolded("right"), layout.shownWidth("left")]).toEqual([false, true, 240]);
  });

  it("takes a narrower width set on a dock that gives way as the user's choice", () => {
    const { layout } = setup();
    layout.setWorkspaceWidth(1240);
    expect(layout.shownWidth("right")).toBe(320);
    layout.setWidth("right", 336);
    expect(layout.dockWidth("right")).toBe(360);
    layout.setWidth("right", 304);
    expect([layout.dockWidth("right"), layout.shownWidth("right")]).toEqual([304, 304]);
  });
});

describe("open, close, move", () => {
  it("closing the active panel activates the next open one, or empties the dock", () => {
    const { layout } = setup();
    layout.activate("right", "source");
    layout.close("source");
    expect(layout.layout.value.right.activeId).toBe("assistant");
    layout.close("assistant");
    expect(layout.layout.value.right.activeId).toBeNull();
    expect(layout.activePanel("right")).toBeNull();
    layout.toggle("preview");
    expect(layout.activePanel("right")?.id).toBe("preview");
  });

  it("moves the active Source panel to the left", () => {
    const { layout } = setup();
    layout.activate("right", "source");
    layout.moveToSide("source", "left");
    const value = layout.layout.value;
    expect(value.left.panelIds).toEqual(["documents", "structure", "source"]);
    expect(value.left.activeId).toBe("source");
    expect(value.right.activeId).toBe("assistant");
    expect(layout.isOpen("source")).toBe(true);
  });

  it("ignores unregistered ids, foreign sides and unplaced panels", () => {
    const { layout, storage } = setup();
    layout.open("ghost");
    layout.activate("left", "source");
    layout.moveToSide("ghost", "left");
    layout.moveToSide("documents", "left");
    expect(storage.writes).toBe(0);
  });
});

describe("presets", () => {
  it("applies proofing and leaves the widths", () => {
    const { layout } = setup();
    layout.setWidth("right", 400);
    layout.applyPreset(LAYOUT_PRESETS.find((p) => p.id === "proofing")!);
    const value = layout.layout.value;
    expect(value.left.panelIds.slice(0, 2)).toEqual(["documents", "structure"]);
    expect(value.left.activeId).toBe("documents");
    expect(ids(layout.visiblePanels("left"))).toEqual(["documents", "structure"]);
    expect(value.right.panelIds[0]).toBe("preview");
    expect(ids(layout.visiblePanels("right"))).toEqual(["preview"]);
    expect(value.left.width).toBe(240);
    expect(value.right.width).toBe(400);
  });

  it("editing closes the right dock; a preset brings a panel back from the other side", () => {
    const { layout } = setup();
    layout.moveToSide("documents", "right");
    layout.applyPreset(LAYOUT_PRESETS[0]);
    expect(layout.layout.value.left.panelIds[0]).toBe("documents");
    expect(layout.layout.value.right.panelIds).not.toContain("documents");
    expect(layout.visiblePanels("right")).toEqual([]);
    expect(layout.layout.value.right.activeId).toBeNull();
  });

  it("reset brings back the defaults and stores them", () => {
    const { layout, storage } = setup();
    layout.moveToSide("source", "left");
    layout.setWidth("left", 400);
    layout.resetLayout();
    expect(layout.layout.value.left).toEqual({ panelIds: ["documents", "structure"], activeId: null, width: 240 });
    expect(JSON.parse(storage.values.get(LAYOUT_STORAGE_KEY)!).right.panelIds[0]).toBe("source");
  });
});

describe("stored layout", () => {
  it("round-trips through storage and keeps panels of a fuller build", () => {
    const first = setup();
    first.layout.moveToSide("preview", "left");
    first.layout.setWidth("left", 333);
    first.layout.close("documents");
    const text = first.storage.values.get(LAYOUT_STORAGE_KEY)!;
    const second = setup(text, SIX.slice(0, 2));
    expect(second.layout.layout.value.left.panelIds).toEqual(["documents", "structure", "preview"]);
    expect(second.layout.dockWidth("left")).toBe(333);
    expect(second.layout.isOpen("documents")).toBe(false);
    // Not registered in this run: skipped when drawing, kept in the record.
    expect(second.layout.visiblePanels("left")).toEqual([]);
  });

  it.each([
    ["not JSON", "{oops"],
    ["null", "null"],
    ["a list", "[]"],
    ["a number", "42"],
    ["open is null", '{"open":null}'],
    ["sides of the wrong type", '{"left":"x","right":[1,2],"open":[]}'],
    ["ids of the wrong type", '{"left":{"panelIds":"documents","activeId":7,"width":"240"}}'],
    ["open flags that are not booleans", '{"open":{"documents":"yes","source":1}}'],
  ])("falls back to the defaults: %s", (_name, stored) => {
    const { layout } = setup(stored);
    expect(layout.layout.value.left).toEqual({ panelIds: ["documents", "structure"], activeId: null, width: 240 });
    expect(ids(layout.visiblePanels("left"))).toEqual(["documents"]);
    expect(ids(layout.visiblePanels("right"))).toEqual(["source", "assistant"]);
  });

  it.each([
    ["negative", -5],
    ["a text", '"300"'],
    ["absurd", 1e9],
    ["overflowing", "1e999"],
  ])("a stored width that is %s loads as 0 and follows the active panel", (_name, width) => {
    const stored = `{"left":{"panelIds":["documents","structure"],"activeId":null,"width":240},"right":{"panelIds":["source","assistant","preview","properties"],"activeId":"assistant","width":${width}},"open":{"source":true,"assistant":true}}`;
    const { layout } = setup(stored);
    expect(layout.layout.value.right.width).toBe(0);
    expect(layout.dockWidth("right")).toBe(380);
    layout.activate("right", "source");
    expect(layout.dockWidth("right")).toBe(360);
  });

  it("drops repeated ids and ids on both sides, and stale active ids", () => {
    const stored = JSON.stringify({
      left: { panelIds: ["documents", "documents", "source", 3], activeId: "preview", width: 250 },
      right: { panelIds: ["source", "assistant"], activeId: "assistant", width: 370 },
      open: { documents: true, source: true },
    });
    const { layout } = setup(stored);
    const value = layout.layout.value;
    expect(value.left.panelIds).toEqual(["documents", "source", "structure"]);
    expect(value.left.activeId).toBeNull();
    expect(value.right.panelIds).toEqual(["assistant", "preview", "properties"]);
    expect(value.right.activeId).toBe("assistant");
  });

  it("parses a well-formed record unchanged", () => {
    const record = {
      left: { panelIds: ["a"], activeId: "a", width: 200 },
      right: { panelIds: [], activeId: null, width: 0 },
      open: { a: true },
    };
    expect(parseStoredLayout(JSON.stringify(record))).toEqual(record);
  });
});
