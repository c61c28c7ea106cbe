import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, startBookStore, rowSelection, type Row } from "../book";
import { registerModules, registerTranslators } from "../braille";
import {
  canMoveRows,
  changeRowType,
  copySelection,
  currentRowType,
  cutSelection,
  deleteRows,
  insertPageBreak,
  insertRow,
  moveRows,
  parseRowClipboard,
  pasteAtSelection,
  rowsToClipboardText,
  targetRowIds,
  typeClipboardText,
  typeFromClipboardText,
} from "./rowCommands";
import { uiState } from "./uiState";

startBookStore();

function fakeHost(clip = "") {
  const clipboard = {
    text: clip,
    writeText: vi.fn(async (t: string) => void (clipboard.text = t)),
    readText: vi.fn(async () => clipboard.text),
  };
  return { host: { clipboard } as never, clipboard };
}

function load(n: number, type = "text"): Row[] {
  const rows = Array.from({ length: n }, (_, i) => ({ id: `r${i}`, type, data: `d${i}` }));
  bookStore.fillDocument(bookStore.activeNode.id, rows);
  bookStore.histories.clear();
  rowSelection.clear();
  uiState.setActiveCell(null);
  return bookStore.activeNode.items;
}

function undoSteps(): number {
  let n = 0;
  while (bookStore.canUndo.value) {
    bookStore.undo();
    n++;
  }
  return n;
}

const ids = () => bookStore.activeNode.items.map((r) => r.id);
const announce = vi.fn();

beforeAll(() => {
  registerModules();
  registerTranslators();
});
beforeEach(() => announce.mockClear());

describe("targets", () => {
  it("takes selected rows in document order, else the active cell's row", () => {
    load(4);
    rowSelection.toggle("r2");
    rowSelection.toggle("r0");
    rowSelection.toggle("ghost");
    expect(targetRowIds()).toEqual(["r0", "r2"]);
    rowSelection.clear();
    uiState.setActiveCell({ id: "r3", col: "type" });
    expect(targetRowIds()).toEqual(["r3"]);
    expect(canMoveRows("down")).toBe(false);
    expect(canMoveRows("up")).toBe(true);
    uiState.setActiveCell({ id: bookStore.trailingRow.peek().id, col: "content" });
    expect(targetRowIds()).toEqual([]);
    expect(currentRowType()).toBe("text");
  });
});

describe("undo steps of row commands", () => {
  it("deletes rows 2, 3 and 5 as one step and undo puts them back in place", () => {
    load(7);
    for (const id of ["r2", "r3", "r5"]) rowSelection.toggle(id);
    deleteRows(announce);
    expect(ids()).toEqual(["r0", "r1", "r4", "r6"]);
    expect(announce).toHaveBeenCalledWith("Deleted 3 rows");
    expect(rowSelection.selectedIds.value.size).toBe(0);
    expect(undoSteps()).toBe(1);
    expect(ids()).toEqual(["r0", "r1", "r2", "r3", "r4", "r5", "r6"]);
  });

  it("cuts three rows as three steps and puts them on the clipboard", async () => {
    load(5);
    for (const id of ["r1", "r2", "r3"]) rowSelection.toggle(id);
    const { host, clipboard } = fakeHost();
    cutSelection(host, announce);
    expect(ids()).toEqual(["r0", "r4"]);
    await Promise.resolve();
    expect(JSON.parse(clipboard.text)).toHaveLength(3);
    expect(announce).toHaveBeenCalledWith("Cut 3 rows");
    expect(undoSteps()).toBe(3);
    expect(ids()).toEqual(["r0", "r1", "r2", "r3", "r4"]);
  });

  it("inserts a page break and a text row as two steps, the text row undone first", () => {
    load(2, "heading1");
    uiState.setActiveCell({ id: "r0", col: "content" });
    insertPageBreak(announce);
    const types = bookStore.activeNode.items.map((r) => r.type);
    expect(types).toEqual(["heading1", "page-break", "text", "heading1"]);
    expect(uiState.pendingEditId.value).toBe(bookStore.activeNode.items[2]!.id);
    bookStore.undo();
    expect(bookStore.activeNode.items.map((r) => r.type)).toEqual(["heading1", "page-break", "heading1"]);
    expect(undoSteps()).toBe(1);
  });

  it("does nothing for a page break on the empty trailing row", () => {
    load(1);
    uiState.setActiveCell({ id: bookStore.trailingRow.peek().id, col: "content" });
    insertPageBreak(announce);
    expect(ids()).toEqual(["r0"]);
    expect(announce).not.toHaveBeenCalled();
  });

  it("moves rows up as one step and refuses at the top", () => {
    load(4);
    rowSelection.toggle("r1");
    rowSelection.toggle("r2");
    moveRows("up", announce);
    expect(ids()).toEqual(["r1", "r2", "r0", "r3"]);
    expect(bookStore.histories.get(bookStore.activeNode.id)!.past.at(-1)!.cmd.description).toBe("Move rows up");
    moveRows("up", announce);
    expect(ids()).toEqual(["r1", "r2", "r0", "r3"]);
    expect(announce).toHaveBeenCalledTimes(1);
    moveRows("down", announce);
    moveRows("down", announce);
    expect(ids()).toEqual(["r0", "r3", "r1", "r2"]);
  });

  it("changes the type of three rows in one step; the empty trailing row takes the type and stays the row typed into", () => {
    load(3);
    for (const id of ["r0", "r1", "r2"]) rowSelection.toggle(id);
    changeRowType("math", announce);
    expect(bookStore.activeNode.items.map((r) => r.type)).toEqual(["math", "math", "math"]);
    expect(announce).toHaveBeenCalledWith("Type: Math");
    expect(undoSteps()).toBe(1);

    rowSelection.clear();
    const trailing = bookStore.trailingRow.peek().id;
    uiState.setActiveCell({ id: trailing, col: "content" });
    changeRowType("heading2", announce);
    expect(ids()).toEqual(["r0", "r1", "r2"]);
    expect(bookStore.trailingRow.peek()).toMatchObject({ id: trailing, type: "heading2", data: "" });
    expect(uiState.pendingEditId.value).toBe(trailing);
    expect([bookStore.canUndo.value, announce.mock.lastCall]).toEqual([false, ["Type: Heading 2"]]);
    // What is typed next goes in under that type, as one step.
    bookStore.setTrailingRowData("Pracovní list");
    bookStore.commitTrailingRow();
    expect(bookStore.activeNode.items.at(-1)).toMatchObject({ id: trailing, type: "heading2", data: "Pracovní list" });
    expect(undoSteps()).toBe(1);
  });

  it("inserts below on the empty trailing row by committing it", () => {
    load(0);
    const trailing = bookStore.trailingRow.peek().id;
    uiState.setActiveCell({ id: trailing, col: "content" });
    insertRow("below", announce);
    expect(ids()).toEqual([trailing]);
    expect(uiState.pendingEditId.value).toBe(bookStore.trailingRow.peek().id);
    load(2, "math");
    rowSelection.toggle("r1");
    insertRow("above", announce);
    expect(bookStore.activeNode.items.map((r) => r.type)).toEqual(["math", "math", "math"]);
    expect(ids()[1]).not.toBe("r1");
    expect(announce).toHaveBeenLastCalledWith("Row inserted above");
  });

  // While the trailing row is being typed into, its exit routine commits it when it holds text.
  it.each([
    ["a type hot key", () => changeRowType("math", announce), [{ type: "math", data: "abc" }], false],
    ["insert below", () => insertRow("below", announce), [{ type: "text", data: "abc" }], false],
    ["insert above", () => insertRow("above", announce), [{ type: "text", data: "" }], true],
  ])("%s on the trailing row being typed into makes one step and loses no text", (_name, run, rows, textStaysTrailing) => {
    load(0);
    const typed = bookStore.trailingRow.peek().id;
    uiState.setActiveCell({ id: typed, col: "content" });
    bookStore.setTrailingRowData("abc");
    uiState.setExitEditHandler(() => {
      uiState.setExitEditHandler(null);
      if (bookStore.trailingRow.peek().data !== "") bookStore.commitTrailingRow();
    });
    run();
    uiState.setExitEditHandler(null);
    expect(bookStore.activeNode.items.map(({ type, data }) => ({ type, data }))).toEqual(rows);
    if (textStaysTrailing) expect(bookStore.trailingRow.peek()).toMatchObject({ id: typed, data: "abc" });
    else expect(bookStore.activeNode.items[0]!.id).toBe(typed);
    expect(undoSteps()).toBe(1);
  });
});

describe("row clipboard", () => {
  it("writes compact JSON without ids and reads it back as new rows", () => {
    const text = rowsToClipboardText([
      { id: "x", type: "text", data: "a" },
      { id: "y", type: "math", data: "b", comment: "c" },
    ]);
    expect(text).toBe('[{"type":"text","data":"a"},{"type":"math","data":"b","comment":"c"}]');
    const rows = parseRowClipboard(text);
    expect(rows.map((r) => [r.type, r.data, r.comment])).toEqual([["text", "a", undefined], ["math", "b", "c"]]);
    expect(rows[0]!.id).not.toBe("x");
  });

  it.each([["not json"], ['{"type":"text"}'], ["[1, null, {\"type\":3,\"data\":\"x\"}]"]])("reads nothing from %s", (t) => {
    expect(parseRowClipboard(t)).toEqual([]);
  });

  it("copies two rows and pastes them after the selected row as one step", async () => {
    load(3);
    rowSelection.toggle("r0");
    rowSelection.toggle("r1");
    const { host, clipboard } = fakeHost();
    copySelection(host, announce);
    await Promise.resolve();
    expect(clipboard.text).toBe('[{"type":"text","data":"d0"},{"type":"text","data":"d1"}]');
    expect(announce).toHaveBeenCalledWith("Copied 2 rows");
    rowSelection.clear();
    rowSelection.toggle("r2");
    await pasteAtSelection(host, announce);
    expect(bookStore.activeNode.items.map((r) => r.data)).toEqual(["d0", "d1", "d2", "d0", "d1"]);
    expect(announce).toHaveBeenLastCalledWith("Pasted 2 rows");
    expect(undoSteps()).toBe(1);
  });

  it("pastes nothing from text that is not rows", async () => {
    load(1);
    rowSelection.toggle("r0");
    await pasteAtSelection(fakeHost("hello").host, announce);
    expect(ids()).toEqual(["r0"]);
    expect(announce).not.toHaveBeenCalled();
  });

  it("maps type names for a type cell", () => {
    expect(typeClipboardText("text")).toBe("");
    expect(typeClipboardText("math")).toBe("Math");
    expect(typeClipboardText("nope")).toBe("");
    expect(typeFromClipboardText("  math ")).toBe("math");
    expect(typeFromClipboardText("Not a type")).toBeNull();
  });
});
