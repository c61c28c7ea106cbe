import { describe, expect, it } from "vitest";
import {
  clampRect,
  defaultTaskRect,
  handlePoints,
  moveRect,
  normaliseRect,
  resizeRect,
  rotateRectClockwise,
  type TaskHandle,
  type TaskRect,
} from "./geometry";

describe("task rectangles", () => {
  it.each<[TaskRect, number, number, TaskRect]>([
    [[-5.4, 10.5, 10, 5000], 800, 600, [0, 0, 20, 600]],
    [[10.5, -0.5, 30.5, 40.49], 800, 600, [11, 0, 31, 40]],
    // sized first, then moved back inside without changing its size
    [[790, 590, 50, 50], 800, 600, [750, 550, 50, 50]],
    [[0, 0, 900, 700], 800, 600, [0, 0, 800, 600]],
    // a page narrower than the smallest rectangle: 20 wide at x 0
    [[3, 3, 5, 5], 10, 100, [0, 3, 20, 20]],
  ])("clampRect(%j) on %i × %i is %j", (rect, w, h, expected) => {
    expect(clampRect(rect, w, h)).toEqual(expected);
  });

  it.each<[TaskRect, TaskHandle, number, number, TaskRect]>([
    // the left edge stops at the page edge; the right edge stays at 105 + the travel lost
    [[5, 0, 100, 50], "w", -20, 0, [0, 0, 120, 50]],
    [[100, 100, 100, 100], "se", -200, -200, [100, 100, 20, 20]],
    [[0, 0, 100, 100], "nw", 200, 200, [80, 80, 20, 20]],
    [[100, 100, 100, 100], "n", 0, -30, [100, 70, 100, 130]],
    [[100, 100, 100, 100], "e", 950, 0, [0, 100, 1000, 100]],
    [[100, 100, 100, 100], "s", 5, 10, [100, 100, 100, 110]],
    [[100, 100, 100, 100], "ne", 10, 10, [100, 110, 110, 90]],
    [[100, 100, 100, 100], "sw", 10.4, 10.6, [110, 100, 90, 111]],
  ])("resizeRect(%j) by %s with (%d, %d) is %j", (rect, handle, dx, dy, expected) => {
    expect(resizeRect(rect, handle, dx, dy, 1000, 1000)).toEqual(expected);
  });

  it.each<[TaskRect, number, number, TaskRect]>([
    [[10, 20, 30, 40], 200, 100, [40, 10, 40, 30]],
    [[0, 0, 200, 100], 200, 100, [0, 0, 100, 200]],
    [[0, 0, 20, 20], 300, 200, [180, 0, 20, 20]],
  ])("rotateRectClockwise(%j) on %i × %i is %j", (rect, w, h, expected) => {
    expect(rotateRectClockwise(rect, w, h)).toEqual(expected);
  });

  it.each<[number, number, TaskRect]>([
    [100, 50, [34, 15, 33, 20]],
    [3000, 2000, [1000, 667, 1000, 667]],
    [30, 30, [5, 5, 20, 20]],
  ])("defaultTaskRect of %i × %i is %j", (w, h, expected) => {
    expect(defaultTaskRect(w, h)).toEqual(expected);
  });

  it("normalises a dragged rectangle without rounding, and moves within the page", () => {
    expect(normaliseRect({ x: 50.5, y: 10 }, { x: 10, y: 40.25 })).toEqual([10, 10, 40.5, 30.25]);
    expect(moveRect([10, 10, 100, 100], -50, 950, 1000, 1000)).toEqual([0, 900, 100, 100]);
  });

  it("puts the handles on the corners and the middles of the sides", () => {
    expect(handlePoints([10, 20, 30, 40])).toEqual({
      nw: { x: 10, y: 20 },
      n: { x: 25, y: 20 },
      ne: { x: 40, y: 20 },
      e: { x: 40, y: 40 },
      se: { x: 40, y: 60 },
      s: { x: 25, y: 60 },
      sw: { x: 10, y: 60 },
      w: { x: 10, y: 40 },
    });
  });
});
