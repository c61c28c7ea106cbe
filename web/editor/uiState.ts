// State of the user interface that is not part of the book. Nothing here is stored.
import { computed, effect, signal, type ReadonlySignal } from "@preact/signals";
import type { Token } from "../book";
import type { ExportScope } from "../output";

export type CellColumn = "comment" | "type" | "content" | "braille";

export interface ActiveCell {
  id: string;
  col: CellColumn;
}

export type { ExportScope };

export type ExitReason = "none" | "enter" | "escape" | "up" | "down" | "tab" | "shift-tab";

/** Handle of one row's token editor; positions are token indices. */
export interface EditorAPI {
  insertToken(token: Token): void;
  deleteRange(start: number, end: number): void;
  getCursorPosition(): number;
  setCursorPosition(pos: number): void;
  getSelection(): [number, number] | null;
  setSelection(start: number, end: number): void;
  getTokens(): Token[];
  focus(selectAll?: boolean): void;
}

export function sameCell(a: ActiveCell | null, b: ActiveCell | null): boolean {
  return a === b || (a !== null && b !== null && a.id === b.id && a.col === b.col);
}

export class UiState {
  readonly showBraille = signal(true);
  readonly activeTab = signal("home");
  readonly ribbonCollapsed = signal(false);
  readonly helpOpen = signal(false);
  readonly settingsOpen = signal(false);
  /** The row whose comment dialog is open. */
  readonly commentRowId = signal<string | null>(null);
  readonly activeTranslatorId = signal("cs");
  readonly activeCell = signal<ActiveCell | null>(null);
  readonly editingCellRef = signal<ActiveCell | null>(null);
  readonly editingCell: ReadonlySignal<boolean> = computed(() => this.editingCellRef.value !== null);
  readonly editorAPI: ReadonlySignal<EditorAPI | null> = computed(() => {
    void this.editorsVersion.value;
    const cell = this.activeCell.value;
    return cell ? (this.editors.get(cell.id) ?? null) : null;
  });
  readonly paletteQuery = signal<string | null>(null);
  readonly pendingEditId = signal<string | null>(null);
  readonly editors = new Map<string, EditorAPI>();
  readonly editorsVersion = signal(0);
  exitEditHandler: ((reason: ExitReason) => void) | null = null;
  readonly exportScope = signal<ExportScope>({ kind: "book" });

  toggleBraille(): void {
    this.showBraille.value = !this.showBraille.value;
  }

  setExportScope(scope: ExportScope): void {
    this.exportScope.value = scope;
  }

  setTab(id: string): void {
    this.activeTab.value = id;
  }

  toggleRibbonCollapsed(): void {
    this.ribbonCollapsed.value = !this.ribbonCollapsed.value;
  }

  setTranslator(id: string): void {
    this.activeTranslatorId.value = id;
  }

  setActiveCell(cell: ActiveCell | null): void {
    this.activeCell.value = cell;
    if (cell === null) this.editingCellRef.value = null;
  }

  setEditing(cell: ActiveCell): void {
    this.editingCellRef.value = cell;
  }

  endEditing(cell: ActiveCell): void {
    if (sameCell(this.editingCellRef.value, cell)) this.editingCellRef.value = null;
  }

  isEditing(cell: ActiveCell): boolean {
    return sameCell(this.editingCellRef.value, cell);
  }

  openPalette(query = ""): void {
    this.paletteQuery.value = query;
  }

  closePalette(): void {
    this.paletteQuery.value = null;
  }

  registerEditor(rowId: string, api: EditorAPI): void {
    this.editors.set(rowId, api);
    this.editorsVersion.value++;
  }

  unregisterEditor(rowId: string): void {
    this.editors.delete(rowId);
    this.editorsVersion.value++;
  }

  requestEdit(rowId: string): void {
    this.pendingEditId.value = rowId;
  }

  setExitEditHandler(fn: ((reason: ExitReason) => void) | null): void {
    this.exitEditHandler = fn;
  }

  exitEdit(reason: ExitReason = "none"): void {
    this.exitEditHandler?.(reason);
  }

  /** Drops the active cell whenever the store shows another document or book; returns the stop function. */
  followBook(store: { readonly viewSwitches: ReadonlySignal<number> }): () => void {
    let first = true;
    return effect(() => {
      void store.viewSwitches.value;
      if (first) first = false;
      else this.setActiveCell(null);
    });
  }
}

export const uiState = new UiState();
