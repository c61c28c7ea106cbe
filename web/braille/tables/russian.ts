import type { CharTable } from "../charTranslator";
import { CYRILLIC_LETTERS, CYRILLIC_PUNCTUATION } from "./cyrillic";
import { COMMON_PUNCTUATION } from "./punctuation";

export const RUSSIAN_TABLE: CharTable = {
  id: "ru",
  displayName: "Russian Braille",
  letters: [CYRILLIC_LETTERS],
  punctuation: [COMMON_PUNCTUATION, CYRILLIC_PUNCTUATION],
};
