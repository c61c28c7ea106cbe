import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const HUNGARIAN_TABLE: CharTable = {
  id: "hu",
  displayName: "Hungarian Braille",
  letters: [
    LATIN_LETTERS,
    {
      q: "12346", z: "126", ö: "12345", ü: "12356", ä: "45", á: "4", é: "16", í: "34",
      ó: "246", ő: "12456", ú: "346", ű: "23456",
    },
  ],
  punctuation: [COMMON_PUNCTUATION, { "+": "235", "(": "2346", ")": "1356", "\\": "16" }],
};
