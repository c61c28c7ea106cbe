import { cellsFromDots, type Translator } from "./types";
import { DEFAULT_DIGITS, NUMBER_SIGN } from "./tableTranslator";

const CAPITAL_SIGN = "\u2820";

/** Character to dot list (cells separated by blanks, see cellsFromDots). */
export type DotTable = Readonly<Record<string, string>>;

/**
 * Input of the per-character engine. A map is a list of layers, the shared
 * ones first: an entry of a later layer replaces an earlier one's.
 */
export interface CharTable {
  id: string;
  displayName: string;
  /** Lower-case letter to dot list. */
  letters: readonly DotTable[];
  /** Punctuation character to dot list. */
  punctuation: readonly DotTable[];
}

function toCells(layers: readonly DotTable[]): Map<string, string> {
  const cells = new Map<string, string>();
  for (const layer of layers) {
    for (const [ch, dots] of Object.entries(layer)) cells.set(ch, cellsFromDots(dots));
  }
  return cells;
}

/**
 * Character-by-character lookup by UTF-16 unit: a number sign per run of
 * digits, a capital sign per capital letter, anything unknown copied as is.
 */
export class CharTranslator implements Translator {
  readonly id: string;
  readonly displayName: string;
  private readonly letters: Map<string, string>;
  private readonly punctuation: Map<string, string>;
  private readonly digitCells: string[] = [];
  // Output for each non-digit unit, filled on first sight.
  private readonly unitOutput = new Map<number, string>();

  constructor(table: CharTable) {
    this.id = table.id;
    this.displayName = table.displayName;
    this.letters = toCells(table.letters);
    this.punctuation = toCells(table.punctuation);
    for (let d = 0; d < 10; d++) this.digitCells.push(DEFAULT_DIGITS.get(String(d))!);
  }

  translate(text: string): string {
    let out = "";
    let numberMode = false;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (code >= 48 && code <= 57) {
        if (!numberMode) out += NUMBER_SIGN;
        numberMode = true;
        out += this.digitCells[code - 48];
        continue;
      }
      numberMode = false;
      let unit = this.unitOutput.get(code);
      if (unit === undefined) {
        unit = this.translateUnit(String.fromCharCode(code));
        this.unitOutput.set(code, unit);
      }
      out += unit;
    }
    return out;
  }

  private translateUnit(c: string): string {
    const lower = c.toLowerCase();
    const letter = this.letters.get(lower);
    if (letter !== undefined) {
      const upper = c.toUpperCase() === c && lower !== c;
      return upper ? CAPITAL_SIGN + letter : letter;
    }
    return this.punctuation.get(c) ?? c;
  }
}
