import { dataToTokens, type Token } from "../../book";
import { cellsFromDots, type Translator } from "../types";
import { drawTextPreview } from "./previews";
import type { ControlMap, RibbonTabId, RowModule, SymbolMap } from "./types";

/**
 * Notation symbols and controls get their own cells; every other character
 * goes to the translator, run by run. A symbol or control ends the run before
 * it, so the translator's state (number mode, capitals) starts afresh after it.
 */
export function translateNotation(
  tokens: readonly Token[],
  symbols: SymbolMap,
  controls: ControlMap,
  translator: Translator,
): string {
  let out = "";
  let run = "";
  const flush = () => {
    if (run !== "") {
      out += translator.translate(run);
      run = "";
    }
  };
  for (const token of tokens) {
    if (token.type === "control") {
      flush();
      out += controls.get(token.control) ?? "";
      continue;
    }
    const cells = symbols.get(token.character);
    if (cells !== undefined) {
      flush();
      out += cells;
    } else {
      run += token.character;
    }
  }
  flush();
  return out;
}

/** A map from keys to braille text, written in dot notation ("4 2356" is two cells). */
export function dotsMap(entries: Iterable<readonly [string, string]>): Map<string, string> {
  const map = new Map<string, string>();
  for (const [key, dots] of entries) map.set(key, cellsFromDots(dots));
  return map;
}

/** Greek small letters: dots 4-5 before the letter's cell. */
export function greekSmall(cells: Record<string, string>): [string, string][] {
  return Object.entries(cells).map(([ch, dots]) => [ch, `45 ${dots}`]);
}

/** Greek capitals: dots 4-6 before the letter's cell. */
export function greekCapital(cells: Record<string, string>): [string, string][] {
  return Object.entries(cells).map(([ch, dots]) => [ch, `46 ${dots}`]);
}

export interface NotationModule extends RowModule {
  readonly symbols: SymbolMap;
  readonly controls: ControlMap;
}

export interface NotationModuleSpec {
  type: string;
  displayName: string;
  ribbonTab: RibbonTabId;
  previewClass?: string;
  symbols?: SymbolMap;
  controls?: ControlMap;
}

const NO_ENTRIES: ReadonlyMap<string, string> = new Map();

export function createNotationModule(def: NotationModuleSpec): NotationModule {
  const symbols = def.symbols ?? NO_ENTRIES;
  const controls = def.controls ?? NO_ENTRIES;
  const previewClass = def.previewClass ?? "preview-text";
  return Object.freeze({
    type: def.type,
    displayName: def.displayName,
    ribbonTab: def.ribbonTab,
    symbols,
    controls,
    getBraille: (data: string, translator: Translator) =>
      translateNotation(dataToTokens(data), symbols, controls, translator),
    drawPreview: (data: string, element: HTMLElement) => drawTextPreview(data, element, previewClass),
  });
}
