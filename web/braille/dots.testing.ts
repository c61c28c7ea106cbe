import { BLANK_CELL, cellMask } from "./types";

/** Braille text written back as dot strings, "blank" for the empty cell; other characters kept. */
export function toDots(braille: string): string {
  const out: string[] = [];
  for (const ch of braille) {
    if (ch === BLANK_CELL) out.push("blank");
    else {
      const mask = cellMask(ch);
      if (mask < 0) out.push(ch);
      else {
        let dots = "";
        for (let d = 0; d < 8; d++) if (mask & (1 << d)) dots += String(d + 1);
        out.push(dots);
      }
    }
  }
  return out.join(", ");
}
