import { describe, expect, it, vi } from "vitest";
import { UiState, type EditorAPI } from "./uiState";

const fakeEditor = (): EditorAPI => ({
  insertToken: vi.fn(),
  deleteRange: vi.fn(),
  getCursorPosition: () => 0,
  setCursorPosition: vi.fn(),
  getSelection: () => null,
  setSelection: vi.fn(),
  getTokens: () => [],
  focus: vi.fn(),
});

describe("UiState", () => {
  it("starts on the Home tab with braille shown, ribbon expanded and the book as export scope", () => {
    const ui = new UiState();
    expect([ui.activeTab.value, ui.showBraille.value, ui.ribbonCollapsed.value]).toEqual(["home", true, false]);
    expect(ui.exportScope.value).toEqual({ kind: "book" });
    expect([ui.activeCell.value, ui.editingCellRef.value, ui.paletteQuery.value, ui.editorAPI.value]).toEqual([null, null, null, null]);
    expect(ui.activeTranslatorId.value).toBe("cs");
  });

  it("ends editing only for the edited cell or when the active cell is cleared", () => {
    const ui = new UiState();
    ui.setEditing({ id: "r1", col: "content" });
    ui.endEditing({ id: "r2", col: "content" });
    ui.endEditing({ id: "r1", col: "type" });
    expect(ui.isEditing({ id: "r1", col: "content" })).toBe(true);
    ui.setActiveCell({ id: "r2", col: "type" });
    expect(ui.editingCell.value).toBe(true);
    ui.setActiveCell(null);
    expect(ui.editingCell.value).toBe(false);
    ui.setEditing({ id: "r1", col: "content" });
    ui.endEditing({ id: "r1", col: "content" });
    expect(ui.editingCellRef.value).toBeNull();
  });

  it("gives the row's token editor whatever column is active, following late registration", () => {
    const ui = new UiState();
    const ed = fakeEditor();
    ui.setActiveCell({ id: "r1", col: "braille" });
    expect(ui.editorAPI.value).toBeNull();
    ui.registerEditor("r1", ed);
    expect(ui.editorAPI.value).toBe(ed);
    ui.setActiveCell({ id: "r1", col: "type" });
    expect(ui.editorAPI.value).toBe(ed);
    ui.unregisterEditor("r1");
    expect(ui.editorAPI.value).toBeNull();
  });

  it("calls the exit routine with its reason, and does nothing without one", () => {
    const ui = new UiState();
    expect(() => ui.exitEdit()).not.toThrow();
    const exit = vi.fn();
    ui.setExitEditHandler(exit);
    ui.exitEdit();
    ui.exitEdit("tab");
    expect(exit.mock.calls).toEqual([["none"], ["tab"]]);
    ui.setExitEditHandler(null);
    ui.exitEdit();
    expect(exit).toHaveBeenCalledTimes(2);
  });

  it("opens the palette with an empty query that is not null, and toggles flags", () => {
    const ui = new UiState();
    ui.openPalette();
    expect(ui.paletteQuery.value).toBe("");
    ui.closePalette();
    expect(ui.paletteQuery.value).toBeNull();
    ui.toggleBraille();
    ui.toggleRibbonCollapsed();
    ui.setTab("view");
    ui.setTranslator("en");
    ui.setExportScope({ kind: "selection", ids: ["d1"] });
    ui.requestEdit("r9");
    expect([ui.showBraille.value, ui.ribbonCollapsed.value, ui.activeTab.value, ui.activeTranslatorId.value, ui.pendingEditId.value]).toEqual([false, true, "view", "en", "r9"]);
    expect(ui.exportScope.value).toEqual({ kind: "selection", ids: ["d1"] });
  });
});
