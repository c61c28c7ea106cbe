import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, createBook, startBookStore, type DocumentNode, type Row } from "../book";
import { localeSetting } from "../i18n";
import { selectDocumentsForExport } from "./exportSelection";
import { uiState } from "./uiState";

startBookStore({ restore: false });

const row = (data: string): Row => ({ id: "r-" + data, type: "text", data });
const doc = (id: string, items: Row[]): DocumentNode => ({ id, name: id.toUpperCase(), items, children: [] });

beforeAll(() => localeSetting.set("en"));
beforeEach(async () => {
  await bookStore.loadBook({ ...createBook(), documents: [doc("a", [row("x")]), doc("b", [row("y")]), doc("c", [])] });
});
afterEach(() => uiState.setExportScope({ kind: "book" }));

describe("selectDocumentsForExport", () => {
  it("starts from the active document, sets the scope and announces the plural count", async () => {
    bookStore.setActiveDocument("b");
    const said: string[] = [];
    const pick = vi.fn(async () => ["a", "b"]);
    await selectDocumentsForExport((m) => said.push(m), pick);
    expect(pick).toHaveBeenCalledWith(bookStore.book.value.documents, ["b"]);
    expect(uiState.exportScope.value).toEqual({ kind: "selection", ids: ["a", "b"] });
    expect(said).toEqual(["2 documents selected for export"]);
    await selectDocumentsForExport((m) => said.push(m), async () => ["c"]);
    expect(said[1]).toBe("1 document selected for export");
  });

  it("starts from the selection and keeps the scope when cancelled", async () => {
    uiState.setExportScope({ kind: "selection", ids: ["c", "a"] });
    const said: string[] = [];
    const pick = vi.fn(async () => null);
    await selectDocumentsForExport((m) => said.push(m), pick);
    expect(pick).toHaveBeenCalledWith(expect.anything(), ["c", "a"]);
    expect(uiState.exportScope.value).toEqual({ kind: "selection", ids: ["c", "a"] });
    expect(said).toEqual([]);
  });
});
