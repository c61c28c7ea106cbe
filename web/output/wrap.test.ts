import { describe, expect, it } from "vitest";
import { wrapCells } from "./wrap";

const lines = (text: string, width: number) => wrapCells(Array.from(text), width).map((l) => l.join(""));

describe("wrapCells", () => {
  it.each([
    ["long word is cut, short word joins the last piece", "⠁⠃⠉⠙⠑⠋⠀⠁", 4, ["⠁⠃⠉⠙", "⠑⠋⠀⠁"]],
    ["word that does not fit starts a new line", "⠁⠃⠉⠙⠑⠋⠀⠁⠃", 4, ["⠁⠃⠉⠙", "⠑⠋", "⠁⠃"]],
    ["runs of blanks collapse, edges vanish", "⠀⠀⠁⠀⠀⠃⠀", 10, ["⠁⠀⠃"]],
    ["only blanks give one empty line", "⠀⠀⠀", 5, [""]],
    ["nothing gives one empty line", "", 5, [""]],
    ["words fill a line exactly", "⠁⠁⠀⠃⠃⠀⠉⠉", 5, ["⠁⠁⠀⠃⠃", "⠉⠉"]],
    ["a long word after text leaves the text on its own line", "⠁⠀⠃⠃⠃⠃⠃⠃⠃", 3, ["⠁", "⠃⠃⠃", "⠃⠃⠃", "⠃"]],
    ["width one", "⠁⠃⠀⠉", 1, ["⠁", "⠃", "⠉"]],
  ])("%s", (_name, text, width, expected) => {
    expect(lines(text, width)).toEqual(expected);
  });

  it("reads only the first count cells", () => {
    expect(wrapCells(Array.from("⠁⠀⠃⠃⠃⠀⠉"), 3, 5).map((l) => l.join(""))).toEqual(["⠁", "⠃⠃⠃"]);
  });

  it("counts astral passed-through characters as one cell", () => {
    expect(lines("😀😀⠀⠁", 2)).toEqual(["😀😀", "⠁"]);
  });
});
