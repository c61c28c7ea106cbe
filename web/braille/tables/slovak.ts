import { CZECH_ASCII_TABLE, type AsciiBrailleTable } from "../asciiTables";
import { DEFAULT_DIGITS, type TranslationTableSpec } from "../tableTranslator";
import { cellsFromDots } from "../types";
import { czechBaseLetters, czechSymbols, dotsMap } from "./czech";

// What Slovak replaces in and adds to the Czech letters (without the Greek ones) and symbols.
const SLOVAK_LETTERS: readonly (readonly [string, string])[] = [
  ["w", "2456"], ["ŕ", "12356"], ["ô", "23456"], ["ľ", "456"], ["ĺ", "46"], ["ä", "4"],
];

const SLOVAK_SYMBOLS: readonly (readonly [string, string])[] = [
  [".", "256"], ["'", "3"], ["\u201A", "3"], ["\u2018", "3"], ["\u2019", "3"], ["\u201B", "3"],
  ["+", "235"], ["\u00A7", "46 346"], ["_", "46 36"],
];

export function buildSlovakSpec(table: AsciiBrailleTable = CZECH_ASCII_TABLE): TranslationTableSpec {
  const letters = czechBaseLetters(table);
  for (const [ch, cells] of dotsMap(SLOVAK_LETTERS)) letters.set(ch, cells);
  const symbols = czechSymbols(table);
  for (const [ch, cells] of dotsMap(SLOVAK_SYMBOLS)) symbols.set(ch, cells);
  return {
    id: "sk",
    displayName: "Slovak Braille",
    letters,
    symbols,
    capitals: { letter: cellsFromDots("6"), word: cellsFromDots("6 6"), endWord: cellsFromDots("56") },
    numbers: { letterAfterDigit: cellsFromDots("5"), decimal: dotsMap([[",", "2"], [".", "256"]]) },
    digits: DEFAULT_DIGITS,
  };
}

// Built when the front-end loads, so a broken table stops the start at once.
export const SLOVAK_TABLE = buildSlovakSpec();
