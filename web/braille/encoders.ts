import type { AsciiBrailleTable } from "./asciiTables";

const QUESTION_MARK = 63;

// The windows-1250 code page, bytes 0x80 to 0xFF as published. The five
// unassigned bytes (0x81, 0x83, 0x88, 0x90, 0x98) are null: no character
// reaches them.
// prettier-ignore
const CP1250_HIGH: readonly (number | null)[] = [
  // 0x80
  0x20ac, null,   0x201a, null,   0x201e, 0x2026, 0x2020, 0x2021,
  null,   0x2030, 0x0160, 0x2039, 0x015a, 0x0164, 0x017d, 0x0179,
  // 0x90
  null,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
  null,   0x2122, 0x0161, 0x203a, 0x015b, 0x0165, 0x017e, 0x017a,
  // 0xA0
  0x00a0, 0x02c7, 0x02d8, 0x0141, 0x00a4, 0x0104, 0x00a6, 0x00a7,
  0x00a8, 0x00a9, 0x015e, 0x00ab, 0x00ac, 0x00ad, 0x00ae, 0x017b,
  // 0xB0
  0x00b0, 0x00b1, 0x02db, 0x0142, 0x00b4, 0x00b5, 0x00b6, 0x00b7,
  0x00b8, 0x0105, 0x015f, 0x00bb, 0x013d, 0x02dd, 0x013e, 0x017c,
  // 0xC0
  0x0154, 0x00c1, 0x00c2, 0x0102, 0x00c4, 0x0139, 0x0106, 0x00c7,
  0x010c, 0x00c9, 0x0118, 0x00cb, 0x011a, 0x00cd, 0x00ce, 0x010e,
  // 0xD0
  0x0110, 0x0143, 0x0147, 0x00d3, 0x00d4, 0x0150, 0x00d6, 0x00d7,
  0x0158, 0x016e, 0x00da, 0x0170, 0x00dc, 0x00dd, 0x0162, 0x00df,
  // 0xE0
  0x0155, 0x00e1, 0x00e2, 0x0103, 0x00e4, 0x013a, 0x0107, 0x00e7,
  0x010d, 0x00e9, 0x0119, 0x00eb, 0x011b, 0x00ed, 0x00ee, 0x010f,
  // 0xF0
  0x0111, 0x0144, 0x0148, 0x00f3, 0x00f4, 0x0151, 0x00f6, 0x00f7,
  0x0159, 0x016f, 0x00fa, 0x0171, 0x00fc, 0x00fd, 0x0163, 0x02d9,
];

/** The code-page character of each byte 0x80-0xFF (null where unassigned). */
export const WINDOWS_1250_HIGH: readonly (number | null)[] = CP1250_HIGH;

// Byte for every BMP code unit; 0 means "not in the code page" (only U+0000
// itself maps to byte 0, and that is below 128).
let reverse1250: Uint8Array | undefined;

function cp1250Reverse(): Uint8Array {
  if (!reverse1250) {
    reverse1250 = new Uint8Array(0x10000);
    CP1250_HIGH.forEach((code, i) => {
      if (code !== null) reverse1250![code] = 0x80 + i;
    });
  }
  return reverse1250;
}

function isHighSurrogatePair(text: string, i: number, code: number): boolean {
  if (code < 0xd800 || code > 0xdbff || i + 1 >= text.length) return false;
  const next = text.charCodeAt(i + 1);
  return next >= 0xdc00 && next <= 0xdfff;
}

/** One byte per code point; a character outside windows-1250 becomes "?". */
export function encodeWindows1250(text: string): Uint8Array {
  const table = cp1250Reverse();
  const out = new Uint8Array(text.length);
  let o = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) {
      out[o++] = code;
    } else if (isHighSurrogatePair(text, i, code)) {
      out[o++] = QUESTION_MARK;
      i++;
    } else {
      out[o++] = table[code] || QUESTION_MARK;
    }
  }
  return o === out.length ? out : out.slice(0, o);
}

/** One byte per code point: below 128 itself, otherwise "?". */
export function encodeAscii(text: string): Uint8Array {
  const out = new Uint8Array(text.length);
  let o = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) {
      out[o++] = code;
    } else {
      out[o++] = QUESTION_MARK;
      if (isHighSurrogatePair(text, i, code)) i++;
    }
  }
  return o === out.length ? out : out.slice(0, o);
}

/** Bytes in the table's code page. */
export function encodeAsciiBraille(text: string, table: AsciiBrailleTable): Uint8Array {
  return table.encoding === "windows-1250" ? encodeWindows1250(text) : encodeAscii(text);
}
