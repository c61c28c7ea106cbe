import type { CharTable } from "../charTranslator";
import { LATIN_LETTERS } from "./latin";
import { COMMON_PUNCTUATION } from "./punctuation";

export const ENGLISH_TABLE: CharTable = {
  id: "en",
  displayName: "English Braille",
  letters: [LATIN_LETTERS],
  punctuation: [COMMON_PUNCTUATION, { "(": "2356", ")": "2356", "/": "34", "£": "123" }],
};
