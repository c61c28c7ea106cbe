import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const FINNISH_TABLE: CharTable = {
  id: "fi",
  displayName: "Finnish Braille",
  letters: [LATIN_LETTERS, { ä: "345", ö: "246", é: "123456", ü: "1256", å: "16", à: "12356", è: "2346", ø: "246" }],
  punctuation: [COMMON_PUNCTUATION, { "!": "256", "'": "5", "+": "235", "/": "34", '"': "56" }],
};
