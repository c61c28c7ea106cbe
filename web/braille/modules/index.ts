export type { RowModuleInfo } from "./types";
export { ModuleRegistry, RowModuleRegistry, rowTypeDisplayName } from "./registry";
export { registerModules } from "./register";
export { CONTROL_CODES, controlCatalogue, controlDefinition, isControlCode } from "./controls";
