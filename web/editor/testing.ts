// Helpers that the editor offers other folders' tests.
export { SPECIAL_PALETTES, TAB_PALETTES } from "./paletteData";
