// The translation tables, one module per language; the engines that read
// them know no language, and register.ts pairs each table with its engine.
export { CZECH_TABLE, buildCzechSpec } from "./czech";
export { SLOVAK_TABLE, buildSlovakSpec } from "./slovak";
export { ENGLISH_TABLE } from "./english";
export { FRENCH_TABLE } from "./french";
export { GERMAN_TABLE } from "./german";
export { ITALIAN_TABLE } from "./italian";
export { SPANISH_TABLE } from "./spanish";
export { PORTUGUESE_TABLE } from "./portuguese";
export { FINNISH_TABLE } from "./finnish";
export { HUNGARIAN_TABLE } from "./hungarian";
export { POLISH_TABLE } from "./polish";
export { GREEK_TABLE } from "./greek";
export { RUSSIAN_TABLE } from "./russian";
export { BULGARIAN_TABLE } from "./bulgarian";
export { UKRAINIAN_TABLE } from "./ukrainian";
