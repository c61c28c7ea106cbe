import { BLANK_CELL } from "../braille";

/**
 * Breaks a piece of braille into lines of at most `width` characters, only at
 * blank cells. Runs of blanks collapse and leading/trailing blanks vanish;
 * a word longer than a line is cut.
 */
export function wrapCells(cells: readonly string[], width: number): string[][] {
  if (cells.length === 0) return [[]];
  const out: string[][] = [];
  let line: string[] = [];
  let word: string[] = [];
  const flush = () => {
    if (word.length === 0) return;
    if (word.length > width) {
      if (line.length > 0) {
        out.push(line);
        line = [];
      }
      let i = 0;
      while (word.length - i > width) {
        out.push(word.slice(i, i + width));
        i += width;
      }
      line = word.slice(i);
    } else {
      const needed = line.length + (line.length > 0 ? 1 : 0) + word.length;
      if (needed > width) {
        out.push(line);
        line = word;
      } else {
        if (line.length > 0) line.push(BLANK_CELL);
        for (const c of word) line.push(c);
      }
    }
    word = [];
  };
  for (const c of cells) {
    if (c === BLANK_CELL) flush();
    else word.push(c);
  }
  flush();
  if (line.length > 0) out.push(line);
  if (out.length === 0) out.push([]);
  return out;
}
