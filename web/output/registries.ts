// Where output finds the row modules and translators: the shared registries,
// replaceable so tests can lay out rows without the notation tables.
import { ModuleRegistry, translatorRegistry, type Translator } from "../braille";

export interface BrailleModule {
  getBraille(data: string, translator: Translator, lineLength?: number): string;
}

export interface ModuleSource {
  has(type: string): boolean;
  get(type: string): BrailleModule;
}

export interface TranslatorSource {
  has(id: string): boolean;
  get(id: string): Translator;
  list(): Translator[];
}

let modules: ModuleSource = ModuleRegistry;
let translators: TranslatorSource = translatorRegistry;

export function rowModules(): ModuleSource {
  return modules;
}

/** Replaces the module source; null restores the shared registry. */
export function setRowModules(source: ModuleSource | null): void {
  modules = source ?? ModuleRegistry;
}

/** Replaces the translator source; null restores the shared registry. */
export function setTranslatorSource(source: TranslatorSource | null): void {
  translators = source ?? translatorRegistry;
}

/** The registered translator with this id, else the first registered one. */
export function resolveTranslator(id: string | undefined): Translator {
  if (id !== undefined && translators.has(id)) return translators.get(id);
  const first = translators.list()[0];
  if (!first) throw new Error("Translator not found: " + (id ?? ""));
  return first;
}
