// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { rowSelection, type Row } from "../book";
import { uiState } from "../editor";
import { StructureView } from "./StructureView";
import { doc, memoryStore, nextFrame } from "./testing";

const rows: Row[] = [
  { id: "a", type: "heading1", data: "A" },
  { id: "t1", type: "text", data: "x" },
  { id: "b", type: "heading2", data: "B" },
  { id: "t2", type: "text", data: "y" },
  { id: "t3", type: "text", data: "z" },
  { id: "p", type: "page-break", data: "" },
  { id: "c", type: "heading3", data: "C" },
];

let root: HTMLElement;
let grid: HTMLElement;
let said: string[];

beforeEach(() => {
  said = [];
  // A stand-in for the editor grid: a type cell and a content cell per row.
  grid = document.createElement("div");
  for (const row of rows) {
    const type = document.createElement("input");
    type.setAttribute("data-type-cell", row.id);
    const content = document.createElement("div");
    content.setAttribute("data-content-cell", row.id);
    content.appendChild(document.createElement("textarea"));
    grid.append(type, content);
  }
  document.body.appendChild(grid);
  root = document.createElement("div");
  document.body.appendChild(root);
  const document1 = doc("One");
  document1.items = rows;
  act(() => render(<StructureView announce={(m) => said.push(m)} store={memoryStore([document1])} />, root));
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  grid.remove();
  uiState.setActiveCell(null);
});

const labels = () => [...root.querySelectorAll(".outline__label")].map((l) => l.textContent);
const current = () => root.querySelector(".outline__row--current .outline__label")?.textContent ?? null;
const key = (k: string) =>
  act(() => {
    root.querySelector('[role="tree"]')!.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
  });

describe("structure panel", () => {
  it("summarises and draws the outline", () => {
    expect(root.querySelector(".outline__summary")!.textContent).toBe("7 rows · 3 headings");
    expect(labels()).toEqual(["A", "B", "Page 2", "C"]);
    const b = root.querySelector("#outline-node-b")!;
    expect(b.getAttribute("aria-level")).toBe("2");
    expect(b.getAttribute("title")).toBe("Row 3 · 2 rows");
    expect(root.querySelector("#outline-node-c")!.getAttribute("title")).toBe("Row 7");
  });

  it("marks the node of the grid row that last had the focus", () => {
    expect(current()).toBeNull();
    act(() => uiState.setActiveCell({ id: "t1", col: "content" }));
    expect(current()).toBe("A");
    act(() => grid.querySelector<HTMLElement>('[data-content-cell="t3"] textarea')!.focus());
    expect(current()).toBe("B");
  });

  it("Enter jumps to the node's row: content cell focused and active, selection cleared", () => {
    rowSelection.selectRange(["t1", "t2"], "t2");
    expect(rowSelection.getSelectedIds().length).toBeGreaterThan(0);
    key("ArrowDown");
    key("Enter");
    expect(document.activeElement).toBe(grid.querySelector('[data-content-cell="b"] textarea'));
    expect(uiState.activeCell.value).toEqual({ id: "b", col: "content" });
    expect(rowSelection.getSelectedIds()).toEqual([]);
    expect(said).toEqual(["Jumped to B"]);
  });

  it("folds a heading with ArrowLeft and walks to the child with ArrowRight", async () => {
    act(() => uiState.setActiveCell({ id: "a", col: "type" }));
    key("ArrowLeft");
    expect(labels()).toEqual(["A", "Page 2", "C"]);
    key("ArrowRight");
    key("ArrowRight");
    await act(nextFrame);
    expect(document.activeElement?.id).toBe("outline-node-b");
  });

  it("says how to start when there is nothing to outline", () => {
    const empty = doc("Empty");
    act(() => render(<StructureView announce={() => {}} store={memoryStore([empty])} />, root));
    expect(root.querySelector(".outline__empty")!.textContent).toContain("Add a Heading row");
  });
});
