import { CharTranslator } from "./charTranslator";
import { translatorRegistry, type TranslatorRegistry } from "./translatorRegistry";
import { TableTranslator } from "./tableTranslator";
import {
  BULGARIAN_TABLE,
  CZECH_TABLE,
  ENGLISH_TABLE,
  FINNISH_TABLE,
  FRENCH_TABLE,
  GERMAN_TABLE,
  GREEK_TABLE,
  HUNGARIAN_TABLE,
  ITALIAN_TABLE,
  POLISH_TABLE,
  PORTUGUESE_TABLE,
  RUSSIAN_TABLE,
  SLOVAK_TABLE,
  SPANISH_TABLE,
  UKRAINIAN_TABLE,
} from "./tables";
import type { Translator } from "./types";

// Registration order is the order of the translator list everywhere; Czech
// comes first and stands in for an id that is not registered.
const BUILT_IN: readonly (() => Translator)[] = [
  () => new TableTranslator(CZECH_TABLE),
  () => new CharTranslator(ENGLISH_TABLE),
  () => new CharTranslator(FRENCH_TABLE),
  () => new CharTranslator(GERMAN_TABLE),
  () => new CharTranslator(ITALIAN_TABLE),
  () => new CharTranslator(SPANISH_TABLE),
  () => new CharTranslator(PORTUGUESE_TABLE),
  () => new TableTranslator(SLOVAK_TABLE),
  () => new CharTranslator(FINNISH_TABLE),
  () => new CharTranslator(HUNGARIAN_TABLE),
  () => new CharTranslator(POLISH_TABLE),
  () => new CharTranslator(GREEK_TABLE),
  () => new CharTranslator(RUSSIAN_TABLE),
  () => new CharTranslator(BULGARIAN_TABLE),
  () => new CharTranslator(UKRAINIAN_TABLE),
];

let builtIn: Translator[] | undefined;

/** Fills the registry with the fifteen translators; calling it again changes nothing. */
export function registerTranslators(registry: TranslatorRegistry = translatorRegistry): void {
  builtIn ??= BUILT_IN.map((make) => make());
  for (const translator of builtIn) registry.register(translator);
}

/** The translator for an id, or the first registered one when the id is unknown. */
export function resolveTranslator(id: string | undefined, registry: TranslatorRegistry = translatorRegistry): Translator {
  if (id !== undefined && registry.has(id)) return registry.get(id);
  const first = registry.list()[0];
  if (!first) throw new Error("Translator not found: " + (id ?? ""));
  return first;
}

/** The fallback translator on its own, for callers that need Czech without the registry. */
export class CzechTranslator extends TableTranslator {
  constructor() {
    super(CZECH_TABLE);
  }
}
