import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const PORTUGUESE_TABLE: CharTable = {
  id: "pt",
  displayName: "Portuguese Braille",
  letters: [
    LATIN_LETTERS,
    {
      á: "12356", é: "123456", í: "34", ó: "346", ú: "23456", ü: "1256", à: "1246",
      â: "16", ã: "345", ç: "12346", è: "2346", ê: "126", ì: "146", ï: "12456", õ: "246",
      ò: "2456", ô: "1456", ù: "156",
    },
  ],
  punctuation: [COMMON_PUNCTUATION, { "?": "26", "(": "126", ")": "345", "<": "246", ">": "135" }],
};
