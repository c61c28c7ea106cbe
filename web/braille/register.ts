import {
  BulgarianTranslator,
  EnglishTranslator,
  FinnishTranslator,
  FrenchTranslator,
  GermanTranslator,
  GreekTranslator,
  HungarianTranslator,
  ItalianTranslator,
  PolishTranslator,
  PortugueseTranslator,
  RussianTranslator,
  SpanishTranslator,
  UkrainianTranslator,
} from "./charTranslator";
import { CzechTranslator, SlovakTranslator } from "./czechSlovak";
import { translatorRegistry, type TranslatorRegistry } from "./registry";
import type { Translator } from "./types";

// Registration order is the order of the translator list everywhere; Czech
// comes first and stands in for an id that is not registered.
const TRANSLATOR_CLASSES: readonly (new () => Translator)[] = [
  CzechTranslator,
  EnglishTranslator,
  FrenchTranslator,
  GermanTranslator,
  ItalianTranslator,
  SpanishTranslator,
  PortugueseTranslator,
  SlovakTranslator,
  FinnishTranslator,
  HungarianTranslator,
  PolishTranslator,
  GreekTranslator,
  RussianTranslator,
  BulgarianTranslator,
  UkrainianTranslator,
];

let builtIn: Translator[] | undefined;

/** Fills the registry with the fifteen translators; calling it again changes nothing. */
export function registerTranslators(registry: TranslatorRegistry = translatorRegistry): void {
  builtIn ??= TRANSLATOR_CLASSES.map((Make) => new Make());
  for (const translator of builtIn) registry.register(translator);
}

/** The translator for an id, or the first registered one when the id is unknown. */
export function resolveTranslator(id: string | undefined, registry: TranslatorRegistry = translatorRegistry): Translator {
  if (id !== undefined && registry.has(id)) return registry.get(id);
  const first = registry.list()[0];
  if (!first) throw new Error("Translator not found: " + (id ?? ""));
  return first;
}
