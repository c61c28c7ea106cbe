import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const FRENCH_TABLE: CharTable = {
  id: "fr",
  displayName: "French Braille",
  letters: [
    LATIN_LETTERS,
    {
      é: "123456", à: "12356", è: "2346", ù: "23456", â: "16", ê: "126", î: "146",
      ô: "1456", û: "156", ë: "1246", ï: "12456", ü: "1256", œ: "246", ç: "12346",
    },
  ],
  punctuation: [COMMON_PUNCTUATION, { ".": "3", "/": "34", "(": "236", ")": "356" }],
};
