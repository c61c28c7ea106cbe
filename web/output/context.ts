// What every exporter works with. The caller hands it in, so an export reads
// no shared state: the same book and context give the same bytes.
import { ModuleRegistry, type Translator } from "../braille";
import type { ModuleSource } from "./registries";

/** Every date or time written into an export comes from here. */
export type Clock = () => Date;

const systemClock: Clock = () => new Date();

export interface ExportContext {
  /** Translates every row and every footer. */
  translator: Translator;
  /** The row-type modules by type. */
  modules: ModuleSource;
  clock: Clock;
}

/** A context with the shared row modules and the system clock unless others are given. */
export function exportContext(translator: Translator, parts: Partial<Omit<ExportContext, "translator">> = {}): ExportContext {
  return { translator, modules: parts.modules ?? ModuleRegistry, clock: parts.clock ?? systemClock };
}
