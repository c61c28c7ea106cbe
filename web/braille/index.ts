// Braille's door: cells, the registry every list of entries is kept in, the
// translators, the row-type modules and the control catalogue, the ASCII
// braille tables, embosser codings and print settings.
export { BLANK_CELL, UNKNOWN_CELL, cellMask, type Translator } from "./types";
export { CZECH_ASCII_TABLE, NABCC_ASCII_TABLE, ASCII_BRAILLE_TABLES, asciiTableById, brailleToAscii, type AsciiBrailleTable } from "./asciiTables";
export { parseEmbosserCoding, applyEmbosserCoding } from "./coding";
export { encodeAsciiBraille } from "./encoders";
export { printSettings } from "./printSettings";
export { Registry } from "./registry";
export { translatorRegistry, translatorDisplayName } from "./translatorRegistry";
export { registerTranslators, resolveTranslator, CzechTranslator } from "./register";
export {
  ModuleRegistry,
  RowModuleRegistry,
  rowTypeDisplayName,
  registerModules,
  CONTROL_CODES,
  controlCatalogue,
  controlDefinition,
  isControlCode,
  type RowModuleInfo,
} from "./modules";
