// Where output finds the row modules and translators. Kept in one place so
// tests can lay out rows without the notation tables.
import type { Translator } from "../braille";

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

const noModules: ModuleSource = {
  has: () => false,
  get: (type) => {
    throw new Error("Module not found: " + type);
  },
};

let modules: ModuleSource = noModules;
let translators: TranslatorSource | null = null;

export function rowModules(): ModuleSource {
  return modules;
}

export function setRowModules(source: ModuleSource): void {
  modules = source;
}

export function setTranslatorSource(source: TranslatorSource): void {
  translators = source;
}

/** The registered translator with this id, else the first registered one. */
export function resolveTranslator(id: string | undefined): Translator {
  if (!translators) throw new Error("Translator not found: " + (id ?? ""));
  if (id !== undefined && translators.has(id)) return translators.get(id);
  const first = translators.list()[0];
  if (!first) throw new Error("Translator not found: " + (id ?? ""));
  return first;
}
