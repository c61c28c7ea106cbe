import { describe, expect, it } from "vitest";
import { BLANK_CELL, cellFromDots, cellFromMask, cellMask, cellsFromDots } from "./types";

describe("dot notation", () => {
  it.each([
    ["1", "\u2801"],
    ["45", "\u2818"],
    ["54", "\u2818"],
    ["123456", "\u283F"],
    ["78", "\u28C0"],
    ["12345678", "\u28FF"],
    ["9", BLANK_CELL],
    ["0", BLANK_CELL],
    ["", BLANK_CELL],
    ["1a0", "\u2801"],
  ])("cellFromDots(%j) is %j", (dots, cell) => {
    expect(cellFromDots(dots)).toBe(cell);
  });

  it.each([
    ["1 15", "\u2801\u2811"],
    ["45 1", "\u2818\u2801"],
    ["45-1", "\u2818\u2801"],
    ["  45 --\t1  ", "\u2818\u2801"],
    ["0", BLANK_CELL],
    ["", ""],
  ])("cellsFromDots(%j) is %j", (list, cells) => {
    expect(cellsFromDots(list)).toBe(cells);
  });

  it("converts between masks and cells", () => {
    expect(cellFromMask(3)).toBe("\u2803");
    expect(cellFromMask(256 + 3)).toBe("\u2803");
    expect(cellMask("\u2800")).toBe(0);
    expect(cellMask("\u28FF")).toBe(255);
    for (const notCell of ["a", "\u27FF", "\u2900", "\uFFFD", ""]) expect(cellMask(notCell)).toBe(-1);
  });
});
