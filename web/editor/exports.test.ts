import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { bookStore, createBook, startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { currentExportRequest, printEditorView } from "./exports";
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
  it("commits an open edit, then prints the page", () => {
    const calls: string[] = [];
    uiState.setExitEditHandler((reason) => calls.push("exit " + reason));
    vi.stubGlobal("window", { print: () => calls.push("print") });
    try {
      printEditorView();
    } finally {
      vi.unstubAllGlobals();
      uiState.setExitEditHandler(null);
    }
    expect(calls).toEqual(["exit none", "print"]);
  });
});
