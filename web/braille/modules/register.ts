import {
  HorizontalRuleModule,
  LatexModule,
  PageBreakModule,
  RawModule,
  SourceNoteModule,
  TextModule,
  heading1Module,
  heading2Module,
  heading3Module,
} from "./basic";
import { registerMusicModule } from "./music";
import { ModuleRegistry, type RowModuleRegistry } from "./registry";
import { ChemistryModule, MathModule, PhoneticsModule } from "./science";
import { registerNotationModules } from "./special";

/**
 * Fills the registry with the 25 row types in their fixed order (the order
 * every row-type choice list shows). Calling it again changes nothing: a
 * re-registered type keeps its place.
 */
export function registerModules(registry: RowModuleRegistry = ModuleRegistry): void {
  for (const module of [
    RawModule,
    TextModule,
    LatexModule,
    HorizontalRuleModule,
    PageBreakModule,
    heading1Module,
    heading2Module,
    heading3Module,
    SourceNoteModule,
    MathModule,
    PhoneticsModule,
    ChemistryModule,
  ]) {
    registry.register(module);
  }
  registerNotationModules(registry);
  registerMusicModule(registry);
}
