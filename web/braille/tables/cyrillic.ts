import type { DotTable } from "../charTranslator";

/** The Russian alphabet, which Bulgarian and Ukrainian build on. */
export const CYRILLIC_LETTERS: DotTable = {
  а: "1", б: "12", в: "2456", г: "1245", д: "145", е: "15", ё: "16", ж: "245", з: "1356", и: "24",
  й: "12346", к: "13", л: "123", м: "134", н: "1345", о: "135", п: "1234", р: "1235", с: "234",
  т: "2345", у: "136", ф: "124", х: "125", ц: "14", ч: "12345", ш: "156", щ: "1346", ъ: "12356",
  ы: "2346", ь: "23456", э: "246", ю: "1256", я: "1246",
};

/** What the Cyrillic tables change in and add to the common punctuation. */
export const CYRILLIC_PUNCTUATION: DotTable = {
  "?": "26", "+": "235", "/": "34", "<": "246", ">": "135", "(": "2356", ")": "2356",
};
