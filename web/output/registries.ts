// The part of a row-type module that layout needs, so tests can lay out rows
// with modules of their own.
import { ModuleRegistry, type Translator } from "../braille";

interface BrailleModule {
  getBraille(data: string, translator: Translator, lineLength?: number): string;
}

export interface ModuleSource {
  has(type: string): boolean;
  get(type: string): BrailleModule;
}

/** The shared registry of row-type modules. */
export function rowModules(): ModuleSource {
  return ModuleRegistry;
}
