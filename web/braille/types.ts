// Braille cells are Unicode braille-pattern characters: U+2800 plus the dot
// mask, where dot n is bit n-1. Braille text is a string of such cells.

export const BRAILLE_PATTERN_BASE = 0x2800;

/** The cell without dots; white space translates to it. */
export const BLANK_CELL = "\u2800";

/** Written by the table translators for a character that has no cell. */
export const UNKNOWN_CELL = "\uFFFD";

export interface UnknownChar {
  /** Position in code points of the NFC-normalised input. */
  index: number;
  char: string;
}

export interface TranslationResult {
  braille: string;
  unknown: UnknownChar[];
}

export interface Translator {
  id: string;
  /** English name, e.g. "Czech Braille". */
  displayName: string;
  translate(text: string): string;
  /** Present only on the table translators. */
  translateDetailed?(text: string): TranslationResult;
}

/** The cell U+2800 + (mask AND 255). */
export function cellFromMask(mask: number): string {
  return String.fromCharCode(BRAILLE_PATTERN_BASE + (mask & 0xff));
}

/** The dot mask of a cell, or -1 for a character that is no cell. */
export function cellMask(ch: string): number {
  const code = ch.codePointAt(0);
  if (code === undefined || code < BRAILLE_PATTERN_BASE || code > BRAILLE_PATTERN_BASE + 0xff) return -1;
  return code - BRAILLE_PATTERN_BASE;
}

/**
 * One cell from a dot string: each digit 1-8 raises that dot, every other
 * character is ignored (so "" or "0" is the blank cell).
 */
export function cellFromDots(dots: string): string {
  let mask = 0;
  for (let i = 0; i < dots.length; i++) {
    const d = dots.charCodeAt(i) - 48;
    if (d >= 1 && d <= 8) mask |= 1 << (d - 1);
  }
  return cellFromMask(mask);
}

/** Several cells from dot strings separated by white space or hyphens. */
export function cellsFromDots(list: string): string {
  let out = "";
  for (const piece of list.split(/[\s-]+/)) {
    if (piece !== "") out += cellFromDots(piece);
  }
  return out;
}
