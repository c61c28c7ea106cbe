import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const POLISH_TABLE: CharTable = {
  id: "pl",
  displayName: "Polish Braille",
  letters: [
    LATIN_LETTERS,
    { ą: "16", ć: "146", ę: "156", ł: "126", ń: "1456", ó: "346", ś: "246", ź: "2346", ż: "12346" },
  ],
  punctuation: [COMMON_PUNCTUATION, { "+": "235", "/": "256", "(": "2356", ")": "2356", "\\": "1246" }],
};
