import { BLANK_CELL, UNKNOWN_CELL, type TranslationResult, type Translator, type UnknownChar } from "./types";
import { cellsFromDots } from "./types";

export type BrailleMap = ReadonlyMap<string, string>;

/** Input of the table engine; every map goes from one character to braille text. */
export interface TranslationTableSpec {
  id: string;
  displayName: string;
  /** Lower-case letters; an upper-case letter may have an entry of its own. */
  letters: BrailleMap;
  /** Every other character with a cell. */
  symbols: BrailleMap;
  capitals: {
    /** Before a single capital letter. */
    letter: string;
    /** Before a run of two or more capital letters. */
    word: string;
    /** After such a run when a lower-case letter follows at once. */
    endWord: string;
  };
  numbers: {
    /** Before a lower-case letter a to j that follows a number. */
    letterAfterDigit: string;
    /** Decimal separators and their braille between digits. */
    decimal: BrailleMap;
  };
  /** "0" to "9"; the a-j cells when missing. */
  digits?: BrailleMap;
}

export const NUMBER_SIGN = "\u283C";

/** The cells of the letters a to j, written for the digits 1 to 9 and 0. */
export const DEFAULT_DIGITS: BrailleMap = new Map(
  Object.entries({
    "1": "1", "2": "12", "3": "14", "4": "145", "5": "15",
    "6": "124", "7": "1245", "8": "125", "9": "24", "0": "245",
  }).map(([d, dots]) => [d, cellsFromDots(dots)]),
);

const LETTER = /^\p{L}$/u;
const WHITE_SPACE = /^\s$/;
const A_TO_J = "abcdefghij";

const Kind = {
  /** Upper-case letter with an entry of its own. */
  OwnLetter: 0,
  /** Upper-case letter translated through its lower-case form. */
  UpperLetter: 1,
  /** Lower-case or caseless letter with a cell. */
  OtherLetter: 2,
  /** Letter whose lower-case form has no cell. */
  UnknownLetter: 3,
  Symbol: 4,
  Space: 5,
  Unknown: 6,
} as const;
type Kind = (typeof Kind)[keyof typeof Kind];

// Everything about one character that does not depend on where it stands.
interface CharInfo {
  kind: Kind;
  /** The braille for the letter, symbol or space. */
  braille: string;
  /** Braille when it stands between digits as a decimal separator. */
  decimal: string | undefined;
  /** Upper-case without an entry of its own: a member of a capital run. */
  runMember: boolean;
  lowerCase: boolean;
  /** Lower-case a to j (takes the letter-after-digit sign). */
  aToJ: boolean;
}

function isUpperCase(ch: string): boolean {
  return ch.toLowerCase() !== ch && ch.toUpperCase() === ch;
}

function isLowerCase(ch: string): boolean {
  return ch.toUpperCase() !== ch && ch.toLowerCase() === ch;
}

/** The engine behind the Czech and Slovak translators. */
export class TableTranslator implements Translator {
  readonly id: string;
  readonly displayName: string;
  private readonly tables: TranslationTableSpec;
  private readonly digitCells: string[];
  // Per-character facts, filled on first sight: BMP by code unit, the rest in a map.
  // (A filled array: a sparse one would fall back to slow dictionary storage.)
  private readonly bmpInfo: (CharInfo | undefined)[] = new Array<CharInfo | undefined>(0x10000).fill(undefined);
  private readonly astralInfo = new Map<number, CharInfo>();

  constructor(tables: TranslationTableSpec) {
    this.id = tables.id;
    this.displayName = tables.displayName;
    this.tables = tables;
    const digits = tables.digits ?? DEFAULT_DIGITS;
    this.digitCells = [];
    for (let d = 0; d < 10; d++) this.digitCells.push(digits.get(String(d)) ?? DEFAULT_DIGITS.get(String(d))!);
  }

  translate(text: string): string {
    return this.translateDetailed(text).braille;
  }

  translateDetailed(text: string): TranslationResult {
    const s = text.normalize("NFC");
    const { capitals, numbers } = this.tables;
    const digitCells = this.digitCells;
    const unknown: UnknownChar[] = [];
    let out = "";
    let numberMode = false;
    let afterDigit = false;
    let counter = 0;
    let index = 0; // position in code points
    const n = s.length;

    for (let i = 0; i < n; index++) {
      const code = s.charCodeAt(i);
      if (code >= 48 && code <= 57) {
        if (!numberMode) out += NUMBER_SIGN;
        out += digitCells[code - 48];
        numberMode = true;
        afterDigit = true;
        counter = 0;
        i++;
        continue;
      }
      const cp = s.codePointAt(i)!;
      const width = cp > 0xffff ? 2 : 1;
      const next = i + width;
      const info = this.info(cp);

      let trailingSeparator = false;
      if (info.decimal !== undefined && numberMode && afterDigit) {
        const following = next < n ? s.charCodeAt(next) : -1;
        if (following >= 48 && following <= 57) {
          out += info.decimal;
          i = next;
          continue;
        }
        trailingSeparator = true;
      }
      numberMode = false;

      switch (info.kind) {
        case Kind.OwnLetter:
          out += info.braille;
          afterDigit = false;
          counter = 0;
          break;
        case Kind.UnknownLetter:
          out += UNKNOWN_CELL;
          unknown.push({ index, char: String.fromCodePoint(cp) });
          afterDigit = false;
          counter = 0;
          break;
        case Kind.UpperLetter:
          afterDigit = false;
          if (counter === 0) {
            const run = this.capitalRun(s, next);
            if (run >= 2) {
              out += capitals.word;
              counter = run;
            } else {
              out += capitals.letter;
            }
          }
          out += info.braille;
          if (counter > 0) {
            counter--;
            if (counter === 0 && next < n && this.info(s.codePointAt(next)!).lowerCase) out += capitals.endWord;
          }
          break;
        case Kind.OtherLetter:
          if (afterDigit && info.aToJ) out += numbers.letterAfterDigit;
          afterDigit = false;
          counter = 0;
          out += info.braille;
          break;
        default:
          counter = 0;
          afterDigit = trailingSeparator;
          if (info.kind === Kind.Unknown) {
            out += UNKNOWN_CELL;
            unknown.push({ index, char: String.fromCodePoint(cp) });
          } else {
            out += info.braille;
          }
      }
      i = next;
    }
    return { braille: out, unknown };
  }

  /** Length of the capital run starting one character before `from`. */
  private capitalRun(s: string, from: number): number {
    let run = 1;
    for (let j = from; j < s.length; ) {
      const cp = s.codePointAt(j)!;
      if (!this.info(cp).runMember) break;
      run++;
      j += cp > 0xffff ? 2 : 1;
    }
    return run;
  }

  private info(cp: number): CharInfo {
    if (cp <= 0xffff) {
      let info = this.bmpInfo[cp];
      if (!info) this.bmpInfo[cp] = info = this.classify(cp);
      return info;
    }
    let info = this.astralInfo.get(cp);
    if (!info) this.astralInfo.set(cp, (info = this.classify(cp)));
    return info;
  }

  private classify(cp: number): CharInfo {
    const ch = String.fromCodePoint(cp);
    const { letters, symbols, numbers } = this.tables;
    const info: CharInfo = {
      kind: Kind.Unknown,
      braille: "",
      decimal: numbers.decimal.get(ch),
      runMember: false,
      lowerCase: false,
      aToJ: false,
    };
    if (LETTER.test(ch)) {
      const upper = isUpperCase(ch);
      info.lowerCase = isLowerCase(ch);
      const own = upper ? letters.get(ch) : undefined;
      if (own !== undefined) {
        info.kind = Kind.OwnLetter;
        info.braille = own;
        return info;
      }
      info.runMember = upper;
      const lower = ch.toLowerCase();
      const cells = letters.get(lower);
      const symbol = cells === undefined ? symbols.get(ch) : undefined;
      if (symbol !== undefined) {
        // A letter listed among the symbols (the micro sign) keeps its cells.
        info.kind = Kind.Symbol;
        info.braille = symbol;
      } else if (cells === undefined) {
        info.kind = Kind.UnknownLetter;
      } else {
        info.kind = upper ? Kind.UpperLetter : Kind.OtherLetter;
        info.braille = cells;
        info.aToJ = !upper && lower.length === 1 && A_TO_J.includes(lower);
      }
      return info;
    }
    const symbol = symbols.get(ch);
    if (symbol !== undefined) {
      info.kind = Kind.Symbol;
      info.braille = symbol;
    } else if (WHITE_SPACE.test(ch)) {
      info.kind = Kind.Space;
      info.braille = BLANK_CELL;
    }
    return info;
  }
}
