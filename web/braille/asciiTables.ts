import { BRAILLE_PATTERN_BASE } from "./types";
import { stringFromUnits } from "./units";

export interface AsciiBrailleTable {
  /** Key under which the table is chosen and stored. */
  id: string;
  /** Option label in the Properties panel (not localised). */
  name: string;
  /** Selects the byte encoder. */
  encoding: "windows-1250" | "ascii";
  /** Entry i is the character written for the cell whose dots 1-6 form mask i. */
  chars: readonly string[];
}

// Each row of eight is one combination of dots 4-6 (none, 4, 5, 45, 6, 46,
// 56, 456); within a row the columns are dots 1-3 (none, 1, 2, 12, 3, 13,
// 23, 123), so the index is the cell's mask.
function tableChars(rows: readonly string[]): readonly string[] {
  const chars = rows.flatMap((row) => Array.from(row));
  if (chars.length !== 64 || new Set(chars).size !== 64) {
    throw new Error("An ASCII braille table needs 64 distinct characters");
  }
  return Object.freeze(chars);
}

export const CZECH_ASCII_TABLE: AsciiBrailleTable = Object.freeze({
  id: "cs",
  name: "Czech (Index Braille, CP1250)",
  encoding: "windows-1250",
  chars: tableChars([
    " a,b.k;l",
    "'cifímsp",
    "%e:h*o!r",
    "&djgéntq",
    "}á?ě-u(v",
    "$čóňúxžý",
    '@š+ť)z"w',
    "|ďř/#yů§",
  ]),
});

export const NABCC_ASCII_TABLE: AsciiBrailleTable = Object.freeze({
  id: "nabcc",
  name: "North American ASCII Braille",
  encoding: "ascii",
  chars: tableChars([
    " A1B'K2L",
    "@CIF/MSP",
    '"E3H9O6R',
    "^DJG>NTQ",
    ",*5<-U8V",
    ".%[$+X!&",
    ";:4\\0Z7(",
    "_?W]#Y)=",
  ]),
});

export const ASCII_BRAILLE_TABLES: readonly AsciiBrailleTable[] = Object.freeze([
  CZECH_ASCII_TABLE,
  NABCC_ASCII_TABLE,
]);

/** The table with that id, else the Czech table. */
export function asciiTableById(id: string): AsciiBrailleTable {
  return ASCII_BRAILLE_TABLES.find((t) => t.id === id) ?? CZECH_ASCII_TABLE;
}

const cellMaps = new WeakMap<AsciiBrailleTable, Uint16Array>();

// Character code for every cell U+2800..U+28FF; dots 7 and 8 are dropped.
function cellMap(table: AsciiBrailleTable): Uint16Array {
  let map = cellMaps.get(table);
  if (!map) {
    map = new Uint16Array(256);
    for (let mask = 0; mask < 256; mask++) map[mask] = table.chars[mask & 63]!.charCodeAt(0);
    cellMaps.set(table, map);
  }
  return map;
}

/** Cells to the table's characters (BRF content); U+FFFD becomes "?", anything else is kept. */
export function brailleToAscii(braille: string, table: AsciiBrailleTable): string {
  // Every table character is one UTF-16 unit, so the text keeps its length
  // and can be rewritten unit by unit (surrogate pairs are copied as they are).
  const map = cellMap(table);
  const base = BRAILLE_PATTERN_BASE;
  const n = braille.length;
  const units = new Uint16Array(n);
  let surrogates = false;
  for (let i = 0; i < n; i++) {
    const code = braille.charCodeAt(i);
    const mask = code - base;
    if (mask >= 0 && mask < 256) units[i] = map[mask]!;
    else if (code === 0xfffd) units[i] = 63;
    else {
      units[i] = code;
      if ((code & 0xf800) === 0xd800) surrogates = true;
    }
  }
  return stringFromUnits(units, surrogates);
}
