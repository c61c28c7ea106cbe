// @vitest-environment happy-dom
import { act } from "preact/test-utils";
import { render } from "preact";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { defineMessage } from "../i18n";
import { DockPanel, measureDensity } from "./DockPanel";
import { panelLayout } from "./layout";
import { panelRegistry, type DockSide } from "./registry";
import { PanelResizeHandle } from "./ResizeHandle";
import { fakeHost } from "./testing";

const define = (id: string, title: string, side: DockSide, width: number, minWidth: number, open: boolean) =>
  panelRegistry.register({
    id,
    title: defineMessage(`test.${id}`, title),
    icon: "•",
    defaultSide: side,
    defaultWidth: width,
    minWidth,
    defaultOpen: open,
    render: () => <p class={`content-${id}`}>{title}</p>,
  });

let root: HTMLElement;
let said: string[];

beforeAll(() => {
  define("documents", "Documents", "left", 240, 180, true);
  define("structure", "Structure", "left", 240, 180, true);
  define("notes", "Notes", "left", 240, 160, true);
  define("source", "Source", "right", 360, 220, true);
});
beforeEach(() => {
  localStorage.clear();
  panelLayout.resetLayout();
  panelLayout.setWorkspaceWidth(0);
  root = document.createElement("div");
  document.body.appendChild(root);
  said = [];
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

function mount(side: DockSide) {
  act(() => render(<DockPanel side={side} host={fakeHost()} announce={(m) => said.push(m)} />, root));
}
const key = (target: Element, k: string) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
  });
const tabs = () => [...root.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute("aria-label"));
const handle = () => root.querySelector<HTMLElement>('[role="separator"]')!;

describe("dock tabs", () => {
  it("draws the open panels of its side with the active one's content", () => {
    mount("left");
    expect(tabs()).toEqual(["Documents", "Structure", "Notes"]);
    const dock = root.querySelector(".panel-dock--left") as HTMLElement;
    expect(dock.style.width).toBe("240px");
    expect(dock.lastElementChild).toBe(handle());
    expect(root.querySelector(".content-documents")).not.toBeNull();
    expect(root.querySelector('[role="tab"][aria-selected="true"]')!.getAttribute("tabindex")).toBe("0");
  });

  it("moves between tabs with wrapping arrows, Home and End", () => {
    mount("left");
    const tab = (id: string) => root.querySelector(`#panel-tab-left-${id}`)!;
    key(tab("documents"), "ArrowLeft");
    expect(panelLayout.activePanel("left")?.id).toBe("notes");
    key(tab("notes"), "ArrowRight");
    expect(panelLayout.activePanel("left")?.id).toBe("documents");
    key(tab("documents"), "End");
    expect(panelLayout.activePanel("left")?.id).toBe("notes");
    key(tab("notes"), "Home");
    expect(panelLayout.activePanel("left")?.id).toBe("documents");
  });

  it("Delete closes the tab's panel and says so", () => {
    mount("left");
    key(root.querySelector("#panel-tab-left-structure")!, "Delete");
    expect(tabs()).toEqual(["Documents", "Notes"]);
    expect(said).toEqual(["Structure panel closed"]);
  });

  it("renders nothing without a visible panel", () => {
    panelLayout.close("source");
    mount("right");
    expect(root.innerHTML).toBe("");
  });

  it("moves the active panel to the other side", () => {
    mount("right");
    act(() => root.querySelector<HTMLButtonElement>(".panel-dock__move")!.click());
    expect(panelLayout.layout.value.left.panelIds.at(-1)).toBe("source");
    expect(said).toEqual(["Source panel moved to the left"]);
  });

  it("chooses a panel from the menu; Escape closes it, a press outside too", () => {
    mount("left");
    const more = () => root.querySelector<HTMLButtonElement>(".panel-dock__more")!;
    act(() => more().click());
    const items = () => [...root.querySelectorAll<HTMLButtonElement>('[role="menuitemradio"]')];
    expect(items().map((i) => i.textContent)).toEqual(["•Documents", "•Structure", "•Notes"]);
    expect(document.activeElement).toBe(items()[0]);
    key(items()[0], "Escape");
    expect(root.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(more());
    act(() => more().click());
    act(() => {
      document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(root.querySelector('[role="menu"]')).toBeNull();
    act(() => more().click());
    act(() => items()[2].click());
    expect(panelLayout.activePanel("left")?.id).toBe("notes");
    expect(root.querySelector('[role="menu"]')).toBeNull();
  });

  it("measures full, then compact, then menu", () => {
    const strip = document.createElement("div");
    const cases: [number, number, string][] = [
      [100, 200, "full"],
      [300, 200, "compact"],
      [400, 200, "menu"],
    ];
    for (const [fullWidth, visible, expected] of cases) {
      Object.defineProperty(strip, "clientWidth", { configurable: true, get: () => visible });
      Object.defineProperty(strip, "scrollWidth", {
        configurable: true,
        get: () => (strip.dataset.density === "full" ? fullWidth : fullWidth - 150),
      });
      expect(measureDensity(strip)).toBe(expected);
      expect(strip.dataset.density).toBe(expected);
    }
  });
});

describe("folded dock", () => {
  it("shows a strip of its panels' tabs when the window has no room; a tab unfolds the dock on its panel", () => {
    panelLayout.setWorkspaceWidth(800);
    mount("left");
    const strip = root.querySelector<HTMLElement>('.panel-dock__folded[role="toolbar"]')!;
    const buttons = [...strip.querySelectorAll<HTMLButtonElement>("button")];
    expect(buttons.map((b) => [b.title, b.tabIndex])).toEqual([["Documents", 0], ["Structure", -1], ["Notes", -1]]);
    expect(root.querySelector('[role="tab"], [role="separator"]')).toBeNull();
    buttons[0]!.focus();
    key(buttons[0]!, "ArrowDown");
    expect(document.activeElement).toBe(buttons[1]);
    act(() => buttons[1]!.click());
    expect(root.querySelector(".panel-dock__folded")).toBeNull();
    expect(root.querySelector("#panel-tab-left-structure")?.getAttribute("aria-selected")).toBe("true");
    expect(said).toEqual(["Structure panel shown"]);
    // The focus follows into the panel shown.
    expect(root.querySelector("#panel-content-left")?.contains(document.activeElement)).toBe(true);
    // A window of another width folds it again, and the focus stays in the dock, on its strip.
    act(() => panelLayout.setWorkspaceWidth(801));
    expect(document.activeElement?.closest(".panel-dock__folded")).not.toBeNull();
  });
});

describe("resize handle", () => {
  it.each<[DockSide, string, number]>([
    ["left", "ArrowRight", 256],
    ["left", "ArrowLeft", 224],
    ["left", "Home", 180],
    ["left", "End", 240],
    ["right", "ArrowLeft", 376],
    ["right", "ArrowRight", 344],
    ["right", "Home", 220],
  ])("%s dock: %s", (side, k, width) => {
    if (side === "left") panelLayout.close("notes");
    mount(side);
    key(handle(), k);
    expect(panelLayout.dockWidth(side)).toBe(width);
  });

  it("End goes to half the workspace once it is known; Enter resets", () => {
    panelLayout.setWorkspaceWidth(3001);
    mount("left");
    key(handle(), "End");
    expect(panelLayout.dockWidth("left")).toBe(1500);
    key(handle(), "Enter");
    expect(panelLayout.dockWidth("left")).toBe(240);
    expect(said).toEqual(["Panel width reset"]);
  });

  const pointer = (type: string, x: number) =>
    act(() => {
      handle().dispatchEvent(new PointerEvent(type, { pointerId: 1, clientX: x, button: 0, bubbles: true, cancelable: true }));
    });

  it("dragging the right handle 50 px to the left widens the dock by 50", () => {
    mount("right");
    pointer("pointerdown", 900);
    expect(document.body.classList.contains("is-resizing-panel")).toBe(true);
    pointer("pointermove", 850);
    expect(panelLayout.dockWidth("right")).toBe(410);
    pointer("pointerup", 850);
    expect(document.body.classList.contains("is-resizing-panel")).toBe(false);
    pointer("pointermove", 700);
    expect(panelLayout.dockWidth("right")).toBe(410);
    act(() => {
      handle().dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    });
    expect(panelLayout.dockWidth("right")).toBe(360);
  });

  it.each([
    ["loses pointer capture", () => pointer("lostpointercapture", 0)],
    ["unmounts", () => act(() => render(null, root))],
  ])("ends the page's resize state when the handle %s mid-drag", (_name, interrupt) => {
    mount("left");
    pointer("pointerdown", 100);
    expect(document.body.classList.contains("is-resizing-panel")).toBe(true);
    interrupt();
    expect(document.body.classList.contains("is-resizing-panel")).toBe(false);
  });

  it("states its range for assistive technology", () => {
    act(() =>
      render(<PanelResizeHandle side="left" width={200} min={160} max={null} label="Resize" onResize={() => {}} onReset={() => {}} />, root),
    );
    expect(handle().getAttribute("aria-valuenow")).toBe("200");
    expect(handle().getAttribute("aria-valuemin")).toBe("160");
    expect(handle().hasAttribute("aria-valuemax")).toBe(false);
  });
});
