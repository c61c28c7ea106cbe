import { describe, expect, it } from "vitest";
import { layoutGrid, pageSizeMm } from "./layout";
import { layout } from "./fixtures.testing";

describe("page geometry", () => {
  it.each([
    ["A4", "portrait", 210, 297],
    ["A4", "landscape", 297, 210],
    ["A5", "portrait", 148.5, 210],
    ["Letter", "landscape", 279.4, 215.9],
    ["B5", "portrait", 210, 297],
    ["constructor", "landscape", 297, 210],
    ["__proto__", "portrait", 210, 297],
  ])("pageSizeMm(%s, %s)", (size, orientation, width, height) => {
    expect(pageSizeMm(size, orientation)).toEqual({ width, height });
  });

  it.each([
    ["default A4 landscape", layout(), false, 40, 17],
    ["default with source notes", layout(), true, 40, 16],
    ["A4 portrait, no limit", layout({ orientation: "portrait", maxCharsPerLine: 0 }), false, 28, 25],
    ["limit above capacity", layout({ maxCharsPerLine: 99 }), false, 42, 17],
    ["negative limit counts as no limit", layout({ maxCharsPerLine: -3 }), false, 42, 17],
    ["margins leave no room", layout({ margins: [150, 200, 150, 200] }), false, 1, 1],
    ["no room and source notes", layout({ margins: [150, 200, 150, 200] }), true, 1, 0],
  ])("%s", (_name, l, notes, chars, body) => {
    expect(layoutGrid(l, notes)).toEqual({ charsPerLine: chars, bodyLines: body });
  });
});
