import { describe, expect, it } from "vitest";
import { fitScale, keyEdit, targetAt, wheelStep, zoomInStep, zoomOutStep } from "./pageView";
import type { ImportTask } from "./session";

describe("zoom", () => {
  it("fits a page without enlarging it, with a margin, at 1 before the viewport has a size", () => {
    expect(fitScale(1224, 824, 3000, 2000)).toBeCloseTo(0.4);
    expect(fitScale(2000, 2000, 300, 200)).toBe(1);
    expect(fitScale(0, 0, 3000, 2000)).toBe(1);
    expect(fitScale(30, 30, 3000, 2000)).toBe(0.05);
  });

  it.each([
    // scale, wheel up, wheel down, "+", "−"
    [0.6, 1, 0.5, 0.75, 0.5],
    [0.4, 0.75, 0.25, 0.5, 0.25],
    [1, 1.5, 0.75, 1.5, 0.75],
    [3, 3, 2, 3, 2],
    [0.25, 0.5, 0.25, 0.5, 0.25],
  ])("from %s: wheel up %s, down %s; buttons + %s, − %s", (scale, up, down, plus, minus) => {
    expect(wheelStep(scale, true)).toBe(up);
    expect(wheelStep(scale, false)).toBe(down);
    expect(zoomInStep(scale)).toBe(plus);
    expect(zoomOutStep(scale)).toBe(minus);
  });
});

describe("what lies under the pointer", () => {
  const tasks: ImportTask[] = [
    { id: "a", name: "Task 1", rect: [100, 100, 200, 100] },
    { id: "b", name: "Task 2", rect: [250, 150, 200, 100] },
  ];

  it.each([
    ["the selected task's handle, a few screen pixels off", "a", { x: 304, y: 152 }, 1, { kind: "handle", taskId: "a", handle: "e" }],
    ["a handle reaches further in page pixels when zoomed out", "a", { x: 100 - 10, y: 100 - 10 }, 0.5, { kind: "handle", taskId: "a", handle: "nw" }],
    ["another task's handles are not handles", "b", { x: 100, y: 100 }, 1, { kind: "task", taskId: "a" }],
    ["where tasks overlap, the later one", null, { x: 280, y: 180 }, 1, { kind: "task", taskId: "b" }],
    ["outside every task, the page", null, { x: 20, y: 20 }, 1, { kind: "page" }],
  ])("%s", (_name, selected, point, scale, expected) => {
    expect(targetAt(tasks, selected, point, scale)).toEqual(expected);
  });
});

describe("keys on a task", () => {
  const key = (k: string, mods: { ctrlKey?: boolean; shiftKey?: boolean } = {}) => ({ key: k, ctrlKey: false, shiftKey: false, ...mods });

  it.each([
    ["right arrow moves 10", key("ArrowRight"), [110, 100, 50, 40]],
    ["with Ctrl, 1", key("ArrowUp", { ctrlKey: true }), [100, 99, 50, 40]],
    ["never past the edge", key("ArrowDown"), [100, 160, 50, 40], [100, 160, 50, 40]],
    ["Shift and right arrow widen it", key("ArrowRight", { shiftKey: true }), [100, 100, 60, 40]],
    ["Shift and up arrow make it lower", key("ArrowUp", { shiftKey: true }), [100, 100, 50, 30]],
  ])("%s", (_name, k, expected, rect = [100, 100, 50, 40]) => {
    expect(keyEdit(rect as [number, number, number, number], k, 400, 200)).toEqual({ rect: expected });
  });

  it("Shift with the left arrow stops at the smallest width", () => {
    const once = keyEdit([10, 10, 25, 40], key("ArrowLeft", { shiftKey: true }), 400, 200);
    expect(once).toEqual({ rect: [10, 10, 20, 40] });
    expect(keyEdit([10, 10, 20, 40], key("ArrowLeft", { shiftKey: true }), 400, 200)).toEqual({ rect: [10, 10, 20, 40] });
  });

  it("Delete and Backspace remove it; other keys pass", () => {
    expect(keyEdit([0, 0, 20, 20], key("Delete"), 100, 100)).toEqual({ remove: true });
    expect(keyEdit([0, 0, 20, 20], key("Backspace"), 100, 100)).toEqual({ remove: true });
    expect(keyEdit([0, 0, 20, 20], key("a"), 100, 100)).toBeNull();
  });
});
