import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const GERMAN_TABLE: CharTable = {
  id: "de",
  displayName: "German Braille",
  letters: [LATIN_LETTERS, { ä: "345", ö: "246", ü: "1256", ß: "2346" }],
  punctuation: [COMMON_PUNCTUATION, { "'": "6", "+": "235", "(": "2356", ")": "2356" }],
};
