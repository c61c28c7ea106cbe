import type { AsciiBrailleTable } from "./ascii-tables";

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
  const replacement = new Map<string, string>();
  table.chars.forEach((ch, i) => {
    if (!replacement.has(ch)) replacement.set(ch, coding[i] ?? ch);
  });
  let out = "";
  for (const ch of text) {
    const r = replacement.get(ch);
    out += r === undefined ? ch : r;
  }
  return out;
}
