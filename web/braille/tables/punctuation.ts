import type { DotTable } from "../charTranslator";

/** Punctuation of every per-character table; a language changes or adds entries. */
export const COMMON_PUNCTUATION: DotTable = {
  ",": "2", ";": "23", ":": "25", ".": "256", "!": "235", "?": "236", "'": "3", "-": "36",
  "\u2013": "36 36", "\u2014": "36 36 36", " ": "0",
};
