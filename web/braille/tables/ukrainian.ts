import type { CharTable } from "../charTranslator";
import { CYRILLIC_LETTERS, CYRILLIC_PUNCTUATION } from "./cyrillic";
import { COMMON_PUNCTUATION } from "./punctuation";

export const UKRAINIAN_TABLE: CharTable = {
  id: "uk",
  displayName: "Ukrainian Braille",
  letters: [CYRILLIC_LETTERS, { ґ: "12456", є: "345", і: "13456", ї: "1456" }],
  punctuation: [COMMON_PUNCTUATION, CYRILLIC_PUNCTUATION],
};
