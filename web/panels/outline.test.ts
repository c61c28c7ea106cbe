import { describe, expect, it } from "vitest";
import { tokensToData, type Row } from "../book";
import { buildOutline, countHeadings, currentOutlineNode } from "./outline";

let next = 0;
const row = (type: string, data = ""): Row => ({ id: `r${next++}`, type, data });

// A compact picture of the tree: label (rowCount) [children].
type Shape = [string, number, Shape[]?];
function shape(nodes: ReturnType<typeof buildOutline>): Shape[] {
  return nodes.map((n) => (n.children.length ? [n.label, n.rowCount, shape(n.children)] : [n.label, n.rowCount]));
}

describe("buildOutline", () => {
  it("nests headings by level and puts page breaks at the top", () => {
    const rows = [
      row("heading1", "A"),
      row("text", "x"),
      row("heading2", "B"),
      row("text"),
      row("text"),
      row("page-break"),
      row("heading3", "C"),
    ];
    const outline = buildOutline(rows);
    expect(shape(outline)).toEqual([["A", 1, [["B", 2]]], ["Page 2", 0], ["C", 0]]);
    expect(outline[1].kind).toBe("page");
    expect(outline[1].level).toBe(0);
    expect(outline[2].index).toBe(6);
    expect(countHeadings(outline)).toBe(3);
  });

  it("counts rows before the first node on nothing shown, and numbers pages from 2", () => {
    const outline = buildOutline([row("text"), row("page-break"), row("text"), row("page-break"), row("heading2", "Z"), row("heading1", "Y")]);
    expect(shape(outline)).toEqual([["Page 2", 1], ["Page 3", 0], ["Z", 0], ["Y", 0]]);
  });

  it("a page break cuts the nesting: a later deeper heading starts at the top", () => {
    const outline = buildOutline([row("heading1", "A"), row("page-break"), row("heading2", "B")]);
    expect(shape(outline)).toEqual([["A", 0], ["Page 2", 0], ["B", 0]]);
  });

  it.each([
    ["empty", ""],
    ["blank", "   "],
  ])("labels a %s heading", (_name, data) => {
    expect(buildOutline([row("heading1", data)])[0].label).toBe("(empty heading)");
  });

  it("decodes the token form of a heading", () => {
    const data = tokensToData([
      { type: "control", control: "CapitalLetter" },
      { type: "char", character: "Ú" },
      { type: "char", character: "v" },
    ]);
    expect(data.startsWith("TE1")).toBe(true);
    const label = buildOutline([row("heading1", data)])[0].label;
    expect(label).not.toContain("TE1");
    expect(label).toContain("Úv");
  });
});

describe("currentOutlineNode", () => {
  const rows = [row("text"), row("heading1", "A"), row("text"), row("heading2", "B"), row("text"), row("page-break"), row("text")];
  const outline = buildOutline(rows);
  it.each([
    [0, null],
    [1, "A"],
    [2, "A"],
    [4, "B"],
    [6, "Page 2"],
    [-1, null],
  ])("row %i is under %s", (index, label) => {
    expect(currentOutlineNode(outline, index)?.label ?? null).toBe(label);
  });
});
