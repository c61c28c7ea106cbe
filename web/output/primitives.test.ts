import { describe, expect, it } from "vitest";
import { CzechTranslator } from "../braille";
import type { BraillePage } from "./layout";
import { dotNumbers, hintLetterMap, pagePrimitives, type DrawPrimitive, type PageDrawContext } from "./primitives";
import { toyTranslator } from "./fixtures.testing";

const cz = new CzechTranslator();
const ctx = (over: Partial<PageDrawContext> = {}): PageDrawContext => ({
  pageWidthMm: 297,
  pageHeightMm: 210,
  marginsMm: [20, 20, 20, 20],
  charsPerLine: 40,
  translator: cz,
  ...over,
});
const lines = (...texts: string[]) => texts.map((t) => ({ chars: Array.from(t) }));
const of = <K extends DrawPrimitive["kind"]>(prims: DrawPrimitive[], kind: K) => prims.filter((p): p is Extract<DrawPrimitive, { kind: K }> => p.kind === kind);
const POINT = 25.4 / 72;

describe("pagePrimitives", () => {
  it("draws the registration cross and cells on the line grid", () => {
    const page: BraillePage = { blocks: [{ itemType: "raw", itemId: "a", lines: lines("⠁⠀⠃", "⠉") }] };
    const prims = pagePrimitives(page, 0, ctx());
    expect(prims.slice(0, 2)).toEqual([
      { kind: "line", x1: 5, y1: 10, x2: 15, y2: 10, width: POINT, rgb: [255, 0, 0] },
      { kind: "line", x1: 10, y1: 5, x2: 10, y2: 15, width: POINT, rgb: [255, 0, 0] },
    ]);
    expect(of(prims, "cell")).toEqual([
      { kind: "cell", x: 20, y: 20, pattern: 1 },
      { kind: "cell", x: 32, y: 20, pattern: 3 },
      { kind: "cell", x: 20, y: 30, pattern: 9 },
    ]);
    expect(of(prims, "hint").map((h) => [h.text, h.x, h.y, h.w, h.h, h.bold])).toEqual([
      ["A", 18.25, 26, 6, 3.5, false],
      [" ", 24.25, 26, 6, 3.5, false],
      ["B", 30.25, 26, 6, 3.5, false],
      ["C", 18.25, 36, 6, 3.5, false],
    ]);
  });

  it("writes digits after the number sign until a blank cell", () => {
    const page: BraillePage = { blocks: [{ itemType: "raw", itemId: "a", lines: lines("⠼⠁⠃⠀⠁") }] };
    expect(of(pagePrimitives(page, 0, ctx()), "hint").map((h) => h.text)).toEqual(["#", "1", "2", " ", "A"]);
  });

  it("draws heading bars with bold hints, and rules as a thin line taking 3 mm", () => {
    const page: BraillePage = {
      blocks: [
        { itemType: "heading2", itemId: "h", headingLevel: 2, lines: lines("⠁", "⠃") },
        { itemType: "hr", itemId: "r", lines: lines("⠤⠤⠤") },
        { itemType: "raw", itemId: "a", lines: lines("⠁") },
      ],
    };
    const prims = pagePrimitives(page, 0, ctx());
    expect(of(prims, "rect")).toEqual([{ kind: "rect", x: 16.5, y: 20, w: 2.5, h: 16, rgb: [60, 140, 200] }]);
    expect(of(prims, "hint").map((h) => h.bold)).toEqual([true, true, false]);
    expect(of(prims, "line")[2]).toEqual({ kind: "line", x1: 20, y1: 41.5, x2: 277, y2: 41.5, width: 0.5 * POINT, rgb: [0, 0, 0] });
    // The rule's cells are not drawn and the next line sits 7 mm above the grid.
    expect(of(prims, "cell").map((c) => c.y)).toEqual([20, 30, 43]);
  });

  it("draws no heading bar for a row type named like an object member", () => {
    const page: BraillePage = { blocks: [{ itemType: "constructor", itemId: "c", lines: lines("⠁") }] };
    expect(of(pagePrimitives(page, 0, ctx()), "rect")).toEqual([]);
  });

  it("draws the footer line at the bottom margin with the page number", () => {
    const prims = pagePrimitives({ blocks: [], footer: "ab" }, 2, ctx({ translator: toyTranslator, charsPerLine: 6 }));
    const cells = of(prims, "cell");
    expect(cells.every((c) => c.y === 180)).toBe(true);
    expect(cells.map((c) => [c.x, c.pattern])).toEqual([[20, 1], [26, 3], [44, 60], [50, 9]]);
  });

  it("draws nothing for dots 7-8 only and no hint for characters outside the map", () => {
    const page: BraillePage = { blocks: [{ itemType: "raw", itemId: "a", lines: lines("⣀x\uFFFD") }] };
    const prims = pagePrimitives(page, 0, ctx());
    expect(of(prims, "cell")).toEqual([]);
    expect(of(prims, "hint")).toEqual([]);
  });
});

describe("hints and dots", () => {
  it.each([
    [0, []],
    [1, [1]],
    [63, [1, 2, 3, 4, 5, 6]],
    [0b101010, [2, 4, 6]],
    [192, []],
  ])("dotNumbers(%i)", (mask, dots) => {
    expect(dotNumbers(mask)).toEqual(dots);
  });

  it("gives each cell to the first candidate letter and overrides blank, number sign and dot 6", () => {
    const map = hintLetterMap(cz);
    expect(map.get("⠁")).toBe("a");
    expect(map.get(cz.translate("č"))).toBe("č");
    expect(map.get("⠀")).toBe(" ");
    expect(map.get("⠼")).toBe("#");
    expect(map.get("⠠")).toBe("^");
    expect(hintLetterMap(cz)).toBe(map);
    // Candidates whose translation is not one cell, or throws, are skipped.
    const odd = hintLetterMap({ id: "odd", displayName: "", translate: (t) => (t === "a" ? "⠁⠁" : t === "b" ? "⠃" : t === "c" ? "x" : t === "d" ? "⠃" : (() => { throw new Error(); })()) });
    expect([...odd.entries()]).toEqual([["⠃", "b"], ["⠀", " "], ["⠼", "#"], ["⠠", "^"]]);
  });
});
