import { CZECH_ASCII_TABLE, type AsciiBrailleTable } from "../asciiTables";
import { DEFAULT_DIGITS, type TranslationTableSpec } from "../tableTranslator";
import { BLANK_CELL, cellFromMask, cellsFromDots } from "../types";

const LETTER = /^\p{L}$/u;

/** Character and dot list pairs to a map of cells. */
export function dotsMap(entries: readonly (readonly [string, string])[]): Map<string, string> {
  return new Map(entries.map(([ch, dots]) => [ch, cellsFromDots(dots)]));
}

// Letters beyond those of the ASCII braille table.
const FURTHER_LETTERS: readonly (readonly [string, string])[] = [
  ["ä", "1 15"], ["ö", "135 15"], ["ü", "136 15"], ["ľ", "123456"],
];

// Greek small letters; a capital is its upper-case form. Small letters take
// dots 4-5 before the cell, capitals dots 4-6.
const GREEK: readonly (readonly [string, string])[] = [
  ["α", "1"], ["β", "12"], ["γ", "1245"], ["δ", "145"], ["ε", "15"], ["ζ", "1356"], ["η", "156"],
  ["θ", "1456"], ["ι", "24"], ["κ", "13"], ["λ", "123"], ["μ", "134"], ["ν", "1345"],
  ["ξ", "1346"], ["ο", "135"], ["π", "1234"], ["ρ", "1235"], ["σ", "234"], ["ς", "234"],
  ["τ", "2345"], ["υ", "13456"], ["φ", "124"], ["χ", "125"], ["ψ", "12346"], ["ω", "2356"],
];

// Symbols whose cell is their place in the Czech ASCII braille table, so BRF
// text and braille agree on them.
const SYMBOLS_FROM_TABLE = [",", ";", ":", ".", "!", "?", "'", "(", ")", "-", "+", '"', "/", "*", "|", "§"];

const CZECH_SYMBOLS: readonly (readonly [string, string])[] = [
  ["=", "2356"], ["<", "126"], [">", "345"],
  ["#", "6 3456"], ["$", "3456 1246"], ["%", "3456 1234"], ["&", "3456 12346"], ["@", "3456 12456"],
  ["\\", "3456 1256"], ["[", "6 236"], ["]", "6 356"], ["^", "6 45"], ["_", "6 36"], ["`", "45 4"],
  ["{", "46 236"], ["}", "46 356"], ["~", "6 5"],
  ["\u00B0", "3456 234"], ["\u00B5", "4 134"], ["\u2030", "3456 1235"], ["\u00D7", "346"],
  ["\u00F7", "25"], ["\u00B1", "256 36"], ["\u00A9", "1246 2456 6 14"], ["\u20AC", "15 136 1235 135"],
  ["\u2260", "4 2356"], ["\u2264", "126 2356"], ["\u2265", "345 2356"], ["\u2250", "5 2356"],
  ["\u22C5", "3"], ["\u2217", "35"], ["\u2208", "45 15"], ["\u2209", "4 45 15"],
  ["\u201E", "2356"], ["\u201C", "2356"], ["\u201D", "2356"], ["\u201F", "2356"],
  ["\u201A", "4"], ["\u2018", "4"], ["\u2019", "4"], ["\u201B", "4"],
  ["\u2010", "36"], ["\u2011", "36"], ["\u2012", "36"], ["\u2013", "36"], ["\u2014", "36"],
  ["\u2015", "36"], ["\u00AD", "36"],
  ["\u2026", "3 3 3"], ["\u2022", "123456"], ["\u2588", "123456"],
];

/** Letters common to Czech and Slovak: those of the ASCII table, then ä ö ü ľ. */
export function czechBaseLetters(table: AsciiBrailleTable): Map<string, string> {
  const letters = new Map<string, string>();
  table.chars.forEach((ch, mask) => {
    if (LETTER.test(ch)) letters.set(ch, cellFromMask(mask));
  });
  for (const [ch, cells] of dotsMap(FURTHER_LETTERS)) letters.set(ch, cells);
  return letters;
}

export function czechSymbols(table: AsciiBrailleTable): Map<string, string> {
  const symbols = new Map<string, string>([
    [" ", BLANK_CELL],
    ["\u00A0", BLANK_CELL],
  ]);
  for (const ch of SYMBOLS_FROM_TABLE) {
    const mask = table.chars.indexOf(ch);
    if (mask < 0) throw new Error("Not in the Czech table: " + ch);
    symbols.set(ch, cellFromMask(mask));
  }
  for (const [ch, cells] of dotsMap(CZECH_SYMBOLS)) symbols.set(ch, cells);
  return symbols;
}

/**
 * The Czech tables, built from an ASCII braille table; fails loudly when a
 * symbol that must come from the table is missing there.
 */
export function buildCzechSpec(table: AsciiBrailleTable = CZECH_ASCII_TABLE): TranslationTableSpec {
  const letters = czechBaseLetters(table);
  const small = cellsFromDots("45");
  const capital = cellsFromDots("46");
  for (const [ch, cells] of dotsMap(GREEK)) {
    letters.set(ch, small + cells);
    letters.set(ch.toUpperCase(), capital + cells);
  }
  return {
    id: "cs",
    displayName: "Czech Braille",
    letters,
    symbols: czechSymbols(table),
    capitals: { letter: cellsFromDots("6"), word: cellsFromDots("56"), endWord: cellsFromDots("5") },
    numbers: { letterAfterDigit: cellsFromDots("5"), decimal: dotsMap([[",", "2"], [".", "3"]]) },
    digits: DEFAULT_DIGITS,
  };
}

// Built when the front-end loads, so a broken table stops the start at once.
export const CZECH_TABLE = buildCzechSpec();
