import type { Translator } from "../types";

/** Contextual ribbon tabs that a row type opens while one of its rows is edited. */
export type RibbonTabId = "math" | "fonetics" | "chemistry" | "music" | "special";

/** How rows of one type become braille and how they look in the print preview. */
export interface RowModule {
  /** The row type id it serves. */
  readonly type: string;
  /** English name. */
  readonly displayName: string;
  readonly ribbonTab?: RibbonTabId;
  /** The grid shows the module's preview beside the text editor ("hr", "page-break"). */
  readonly hasCustomPreview?: boolean;
  /** Renders the row's print preview into the given page element. */
  drawPreview(data: string, element: HTMLElement): void;
  /**
   * The row's braille text ("\f" for a page break). `lineLength` is the cells
   * per line when the caller knows it; the grid's braille cell leaves it out.
   */
  getBraille(data: string, translator: Translator, lineLength?: number): string;
}

/** An entry of the registry's list. */
export interface RowModuleInfo {
  type: string;
  displayName: string;
  /** Localised name, computed when the list is taken. */
  name: string;
  ribbonTab?: RibbonTabId;
}

/** Print character → braille text (one or more cells). */
export type SymbolMap = ReadonlyMap<string, string>;
/** Control id → braille text; the empty text for a control that writes nothing. */
export type ControlMap = ReadonlyMap<string, string>;
