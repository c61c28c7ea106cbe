import { BLANK_CELL } from "../braille";

// Read once into a local: under the test runner every use of an import is a
// property read, and the loops below compare each cell with it.
const BLANK = BLANK_CELL;

/**
 * Breaks a piece of braille into lines of at most `width` characters, only at
 * blank cells. Runs of blanks collapse and leading/trailing blanks vanish;
 * a word longer than a line is cut. Only the first `count` cells are read, so
 * a caller may pass a scratch array it fills again for every piece.
 */
export function wrapCells(cells: readonly string[], width: number, count = cells.length): string[][] {
  // The current line is a stretch of `cells` from `start` (−1: no line yet) to
  // `end`, `length` cells long once blank runs collapse. Lines are copied out
  // once, at their exact length: a book's lines are kept for long and
  // intermediate copies were most of the garbage of a pagination.
  const out: string[][] = [];
  let start = -1;
  let end = 0;
  let length = 0;
  const emit = () => {
    const line: string[] = new Array(length);
    let n = 0;
    for (let i = start; i < end; i++) {
      const c = cells[i];
      if (c !== BLANK || cells[i - 1] !== BLANK) line[n++] = c;
    }
    out.push(line);
    start = -1;
  };
  let i = 0;
  while (i < count) {
    if (cells[i] === BLANK) {
      i++;
      continue;
    }
    let j = i + 1;
    while (j < count && cells[j] !== BLANK) j++;
    const word = j - i;
    if (word > width) {
      if (start >= 0) emit();
      let k = i;
      for (; j - k > width; k += width) out.push(cells.slice(k, k + width));
      start = k;
      length = j - k;
    } else if (start < 0) {
      start = i;
      length = word;
    } else if (length + 1 + word > width) {
      emit();
      start = i;
      length = word;
    } else {
      length += 1 + word;
    }
    end = j;
    i = j;
  }
  if (start >= 0) emit();
  if (out.length === 0) out.push([]);
  return out;
}
