import type { AsciiBrailleTable } from "./asciiTables";
import { isSurrogate, stringFromUnits } from "./units";

const DECIMAL_ITEM = /^\s*(\d+)\s*$/;

function codingItem(item: string): string {
  if (item.length <= 1) return item; // one character, or "" (drop the character)
  const m = DECIMAL_ITEM.exec(item);
  if (!m) return "\u0000";
  const code = Number(m[1]);
  return code <= 0x10ffff ? String.fromCodePoint(code) : "\u0000";
}

/**
 * Reads an embosser coding: 64 comma-separated items, each one character, a
 * decimal character code (two or more characters, so "07" is U+0007 while
 * "7" is the digit), or empty. Returns nothing unless there are exactly 64.
 */
export function parseEmbosserCoding(text: string): string[] | undefined {
  const items = text.split(",");
  if (items.length !== 64) return undefined;
  return items.map(codingItem);
}

/** Replaces every table character by the coding's item at its index. */
export function applyEmbosserCoding(
  text: string,
  table: AsciiBrailleTable,
  coding: readonly string[],
): string {
  // Table characters are single UTF-16 units outside the surrogate range, so
  // walking by units finds the same characters as walking by code points.
  const replacement = new Map<number, string>();
  let oneUnitEach = true;
  table.chars.forEach((ch, i) => {
    const code = ch.charCodeAt(0);
    if (replacement.has(code)) return;
    const item = coding[i] ?? ch;
    replacement.set(code, item);
    if (item.length !== 1 || isSurrogate(item.charCodeAt(0))) oneUnitEach = false;
  });
  const n = text.length;
  if (oneUnitEach) {
    const map = new Int32Array(0x10000).fill(-1);
    for (const [code, item] of replacement) map[code] = item.charCodeAt(0);
    const units = new Uint16Array(n);
    let surrogates = false;
    for (let i = 0; i < n; i++) {
      const code = text.charCodeAt(i);
      const r = map[code]!;
      if (r >= 0) units[i] = r;
      else {
        units[i] = code;
        if ((code & 0xf800) === 0xd800) surrogates = true;
      }
    }
    return stringFromUnits(units, surrogates);
  }
  let out = "";
  for (let i = 0; i < n; i++) {
    const r = replacement.get(text.charCodeAt(i));
    out += r === undefined ? text[i] : r;
  }
  return out;
}
