import type { CharTable } from "../charTranslator";
import { CYRILLIC_LETTERS, CYRILLIC_PUNCTUATION } from "./cyrillic";
import { COMMON_PUNCTUATION } from "./punctuation";

export const BULGARIAN_TABLE: CharTable = {
  id: "bu",
  displayName: "Bulgarian Braille",
  letters: [CYRILLIC_LETTERS, { й: "13456" }],
  punctuation: [COMMON_PUNCTUATION, CYRILLIC_PUNCTUATION],
};
