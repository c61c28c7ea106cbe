import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const SPANISH_TABLE: CharTable = {
  id: "es",
  displayName: "Spanish Braille",
  letters: [
    LATIN_LETTERS,
    {
      á: "12356", é: "2346", í: "34", ó: "346", ú: "23456", ü: "1256", ñ: "12456",
      ç: "12346", à: "12356", è: "2346", ò: "346", â: "16", ê: "126", î: "146", ô: "1456",
      û: "156", ï: "12456", ī: "12456",
    },
  ],
  punctuation: [COMMON_PUNCTUATION, { "?": "26", "¡": "235", "¿": "26", "(": "126", ")": "345" }],
};
