import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const ITALIAN_TABLE: CharTable = {
  id: "it",
  displayName: "Italian Braille",
  letters: [
    LATIN_LETTERS,
    {
      à: "12356", è: "2346", ì: "34", ò: "346", ù: "23456", â: "16", ê: "126", î: "146",
      ô: "1456", û: "156", ä: "345", ë: "1246", ö: "246",
    },
  ],
  punctuation: [COMMON_PUNCTUATION, { "+": "235", "/": "34", "(": "2356", ")": "2356" }],
};
