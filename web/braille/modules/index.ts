export type { RowModule, RowModuleInfo, RibbonTabId, SymbolMap, ControlMap } from "./types";
export { ModuleRegistry, RowModuleRegistry, ROW_TYPE_NAMES, rowTypeDisplayName } from "./registry";
export { translateNotation, createNotationModule, type NotationModule, type NotationModuleSpec } from "./notation";
export {
  RawModule,
  TextModule,
  LatexModule,
  HorizontalRuleModule,
  PageBreakModule,
  SourceNoteModule,
  createHeadingModule,
  heading1Module,
  heading2Module,
  heading3Module,
} from "./basic";
export { MathModule, PhoneticsModule, ChemistryModule } from "./science";
export {
  ComputerModule,
  ProgrammingModule,
  PhysicsModule,
  LogicModule,
  ChessModule,
  AstronomyModule,
  ElectronicsModule,
  GraphsModule,
  StatisticsModule,
  GeographicModule,
  ReligiousModule,
  CalendarModule,
  SPECIAL_NOTATION_MODULES,
  registerNotationModules,
} from "./special";
export { MusicModule, registerMusicModule } from "./music";
export { registerModules } from "./register";
export {
  ControlCode,
  CONTROL_CODES,
  controlCatalogue,
  controlDefinition,
  controlMemberName,
  isControlCode,
  type ControlCategory,
  type ControlDefinition,
} from "./controls";
