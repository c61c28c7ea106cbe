// A row's braille as the editor shows and copies it: through its row-type
// module, with the active translator, at the line length the book's layout
// gives its pages.
import { computed } from "@preact/signals";
import { bookStore } from "../book";
import { ModuleRegistry, resolveTranslator, translatorRegistry } from "../braille";
import { layoutGrid } from "../output";
import { editorStats } from "./stats";
import { uiState } from "./uiState";

// A signal of its own, so a view that reads it follows a change of the line
// length and not every change of the book.
const lineLength = computed(() => layoutGrid(bookStore.book.value.layout, false).charsPerLine);

/** The braille of a row's data; the data itself for a type without a module or before any translator is registered. */
export function rowBraille(type: string, data: string): string {
  editorStats.brailleCalls++;
  if (!ModuleRegistry.has(type) || translatorRegistry.list().length === 0) return data;
  const translator = resolveTranslator(uiState.activeTranslatorId.value, translatorRegistry);
  return ModuleRegistry.get(type).getBraille(data, translator, lineLength.value);
}

/** The braille as a cell shows it: a page break's form feed has no glyph (the row's preview shows the break). */
export function shownBraille(type: string, data: string): string {
  return rowBraille(type, data).replace(/\f/g, "");
}

// Braille of rows already translated, by module and translator: a block of rows
// that comes near the view again is drawn without translating its rows anew.
const remembered = new WeakMap<object, WeakMap<object, Map<string, string>>>();
/** Entries kept per module and translator; past it the memory starts afresh. */
const REMEMBERED_ROWS = 20000;

/** What `shownBraille` gives, remembered for the rows shown as plain markup. */
export function rememberedBraille(type: string, data: string): string {
  if (!ModuleRegistry.has(type) || translatorRegistry.list().length === 0) return shownBraille(type, data);
  const module = ModuleRegistry.get(type);
  const translator = resolveTranslator(uiState.activeTranslatorId.value, translatorRegistry);
  let byTranslator = remembered.get(module);
  if (!byTranslator) remembered.set(module, (byTranslator = new WeakMap()));
  let texts = byTranslator.get(translator);
  if (!texts) byTranslator.set(translator, (texts = new Map()));
  const key = `${lineLength.value}\n${type}\n${data}`;
  let text = texts.get(key);
  if (text === undefined) {
    if (texts.size >= REMEMBERED_ROWS) texts.clear();
    text = shownBraille(type, data);
    texts.set(key, text);
  }
  return text;
}
