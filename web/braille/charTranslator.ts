import { cellsFromDots, type Translator } from "./types";
import { DEFAULT_DIGITS, NUMBER_SIGN } from "./tableTranslator";

const CAPITAL_SIGN = "\u2820";

type DotTable = Readonly<Record<string, string>>;

export interface CharTableDef {
  id: string;
  displayName: string;
  /** Lower-case letter to dot list. */
  letters: DotTable;
  /** Punctuation character to dot list. */
  punctuation: DotTable;
}

function toCells(table: DotTable): Map<string, string> {
  return new Map(Object.entries(table).map(([ch, dots]) => [ch, cellsFromDots(dots)]));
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

  constructor(def: CharTableDef) {
    this.id = def.id;
    this.displayName = def.displayName;
    this.letters = toCells(def.letters);
    this.punctuation = toCells(def.punctuation);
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

const LATIN: DotTable = {
  a: "1", b: "12", c: "14", d: "145", e: "15", f: "124", g: "1245", h: "125", i: "24", j: "245",
  k: "13", l: "123", m: "134", n: "1345", o: "135", p: "1234", q: "12345", r: "1235", s: "234",
  t: "2345", u: "136", v: "1236", w: "2456", x: "1346", y: "13456", z: "1356",
};

const GREEK: DotTable = {
  α: "1", β: "12", γ: "1245", δ: "145", ε: "15", ζ: "1356", η: "345", θ: "1456", ι: "24", κ: "13",
  λ: "123", μ: "134", ν: "1345", ξ: "1346", ο: "135", π: "1234", ρ: "1235", ς: "234", σ: "234",
  τ: "2345", υ: "13456", φ: "124", χ: "125", ψ: "12346", ω: "245", ϊ: "24", ϋ: "13456", ά: "1",
  έ: "15", ή: "345", ί: "24", ό: "135", ύ: "13456", ώ: "245",
};

const RUSSIAN: DotTable = {
  а: "1", б: "12", в: "2456", г: "1245", д: "145", е: "15", ё: "16", ж: "245", з: "1356", и: "24",
  й: "12346", к: "13", л: "123", м: "134", н: "1345", о: "135", п: "1234", р: "1235", с: "234",
  т: "2345", у: "136", ф: "124", х: "125", ц: "14", ч: "12345", ш: "156", щ: "1346", ъ: "12356",
  ы: "2346", ь: "23456", э: "246", ю: "1256", я: "1246",
};

const COMMON_PUNCTUATION: DotTable = {
  ",": "2", ";": "23", ":": "25", ".": "256", "!": "235", "?": "236", "'": "3", "-": "36",
  "\u2013": "36 36", "\u2014": "36 36 36", " ": "0",
};

const CYRILLIC_PUNCTUATION: DotTable = {
  ...COMMON_PUNCTUATION,
  "?": "26", "+": "235", "/": "34", "<": "246", ">": "135", "(": "2356", ")": "2356",
};

function def(id: string, displayName: string, letters: DotTable, punctuation: DotTable): CharTableDef {
  return { id, displayName, letters, punctuation: { ...COMMON_PUNCTUATION, ...punctuation } };
}

export const CHAR_TABLE_DEFS: Readonly<Record<string, CharTableDef>> = {
  en: def("en", "English Braille", LATIN, { "(": "2356", ")": "2356", "/": "34", "£": "123" }),
  fr: def(
    "fr",
    "French Braille",
    {
      ...LATIN, é: "123456", à: "12356", è: "2346", ù: "23456", â: "16", ê: "126", î: "146",
      ô: "1456", û: "156", ë: "1246", ï: "12456", ü: "1256", œ: "246", ç: "12346",
    },
    { ".": "3", "/": "34", "(": "236", ")": "356" },
  ),
  de: def(
    "de",
    "German Braille",
    { ...LATIN, ä: "345", ö: "246", ü: "1256", ß: "2346" },
    { "'": "6", "+": "235", "(": "2356", ")": "2356" },
  ),
  it: def(
    "it",
    "Italian Braille",
    {
      ...LATIN, à: "12356", è: "2346", ì: "34", ò: "346", ù: "23456", â: "16", ê: "126", î: "146",
      ô: "1456", û: "156", ä: "345", ë: "1246", ö: "246",
    },
    { "+": "235", "/": "34", "(": "2356", ")": "2356" },
  ),
  es: def(
    "es",
    "Spanish Braille",
    {
      ...LATIN, á: "12356", é: "2346", í: "34", ó: "346", ú: "23456", ü: "1256", ñ: "12456",
      ç: "12346", à: "12356", è: "2346", ò: "346", â: "16", ê: "126", î: "146", ô: "1456",
      û: "156", ï: "12456", ī: "12456",
    },
    { "?": "26", "¡": "235", "¿": "26", "(": "126", ")": "345" },
  ),
  pt: def(
    "pt",
    "Portuguese Braille",
    {
      ...LATIN, á: "12356", é: "123456", í: "34", ó: "346", ú: "23456", ü: "1256", à: "1246",
      â: "16", ã: "345", ç: "12346", è: "2346", ê: "126", ì: "146", ï: "12456", õ: "246",
      ò: "2456", ô: "1456", ù: "156",
    },
    { "?": "26", "(": "126", ")": "345", "<": "246", ">": "135" },
  ),
  fi: def(
    "fi",
    "Finnish Braille",
    { ...LATIN, ä: "345", ö: "246", é: "123456", ü: "1256", å: "16", à: "12356", è: "2346", ø: "246" },
    { "!": "256", "'": "5", "+": "235", "/": "34", '"': "56" },
  ),
  hu: def(
    "hu",
    "Hungarian Braille",
    {
      ...LATIN, q: "12346", z: "126", ö: "12345", ü: "12356", ä: "45", á: "4", é: "16", í: "34",
      ó: "246", ő: "12456", ú: "346", ű: "23456",
    },
    { "+": "235", "(": "2346", ")": "1356", "\\": "16" },
  ),
  pl: def(
    "pl",
    "Polish Braille",
    { ...LATIN, ą: "16", ć: "146", ę: "156", ł: "126", ń: "1456", ó: "346", ś: "246", ź: "2346", ż: "12346" },
    { "+": "235", "/": "256", "(": "2356", ")": "2356", "\\": "1246" },
  ),
  gr: def("gr", "Greek Braille", GREEK, {
    ";": "26", "+": "2346", "*": "16", "/": "34", "(": "2356", ")": "2356",
  }),
  ru: def("ru", "Russian Braille", RUSSIAN, CYRILLIC_PUNCTUATION),
  bu: def("bu", "Bulgarian Braille", { ...RUSSIAN, й: "13456" }, CYRILLIC_PUNCTUATION),
  uk: def(
    "uk",
    "Ukrainian Braille",
    { ...RUSSIAN, ґ: "12456", є: "345", і: "13456", ї: "1456" },
    CYRILLIC_PUNCTUATION,
  ),
};

export class EnglishTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.en!);
  }
}
export class FrenchTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.fr!);
  }
}
export class GermanTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.de!);
  }
}
export class ItalianTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.it!);
  }
}
export class SpanishTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.es!);
  }
}
export class PortugueseTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.pt!);
  }
}
export class FinnishTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.fi!);
  }
}
export class HungarianTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.hu!);
  }
}
export class PolishTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.pl!);
  }
}
export class GreekTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.gr!);
  }
}
export class RussianTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.ru!);
  }
}
export class BulgarianTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.bu!);
  }
}
export class UkrainianTranslator extends CharTranslator {
  constructor() {
    super(CHAR_TABLE_DEFS.uk!);
  }
}
