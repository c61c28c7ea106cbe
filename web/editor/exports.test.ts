import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { bookStore, createBook, startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { currentExportRequest, printEditorView } from "./exports";
import { NearRows } from "./nearRows";
import { uiState } from "./uiState";

startBookStore({ restore: false });

beforeAll(() => {
  registerModules();
  registerTranslators();
});
afterEach(() => {
  uiState.setTranslator("cs");
  uiState.setExportScope({ kind: "book" });
});

describe("currentExportRequest", () => {
  it("reads the open book, the scope and the active translator, falling back to the first translator", async () => {
    await bookStore.loadBook({ ...createBook(), name: "Kniha" });
    uiState.setExportScope({ kind: "current" });
    uiState.setTranslator("sk");
    const request = currentExportRequest();
    expect([request.book.name, request.activeDocumentId, request.scope, request.translator.id]).toEqual([
      "Kniha",
      bookStore.activeDocId.value,
      { kind: "current" },
      "sk",
    ]);
    uiState.setTranslator("xx");
    expect(currentExportRequest().translator.id).toBe("cs");
  });
});

describe("printEditorView", () => {
  // The near rows of a grid on the page, which a print asks for every row.
  const grid = new NearRows();
  beforeAll(() => grid.start());
  afterAll(() => grid.stop());

  it("commits an open edit, then prints the page with every row in it, and takes the far rows out again", async () => {
    const calls: string[] = [];
    uiState.setExitEditHandler((reason) => calls.push("exit " + reason));
    vi.stubGlobal("window", { print: () => calls.push(`print, all rows ${grid.printing.peek()}`) });
    try {
      await printEditorView();
    } finally {
      vi.unstubAllGlobals();
      uiState.setExitEditHandler(null);
    }
    expect(calls).toEqual(["exit none", "print, all rows true"]);
    expect(grid.printing.peek()).toBe(false);
  });

  it("takes the far rows out again when printing fails", async () => {
    vi.stubGlobal("window", {
      print: () => {
        throw new Error("no printing here");
      },
    });
    try {
      await expect(printEditorView()).rejects.toThrow("no printing here");
    } finally {
      vi.unstubAllGlobals();
    }
    expect(grid.printing.peek()).toBe(false);
  });
});
