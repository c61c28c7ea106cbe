// Fixtures shared by the output tests: a tiny translator and book builders
// that keep layout tests independent of the real tables.
import type { Book, DocumentNode, DocumentView, PageLayout, Row } from "../book";
import { BLANK_CELL, type Translator } from "../braille";
import { exportContext, type Clock, type ExportContext } from "./context";

const LETTERS: Record<string, string> = {
  a: "⠁", b: "⠃", c: "⠉", d: "⠙", e: "⠑", f: "⠋", g: "⠛", h: "⠓", i: "⠊", j: "⠚",
  k: "⠅", l: "⠇", m: "⠍", n: "⠝", o: "⠕", p: "⠏", q: "⠟", r: "⠗", s: "⠎", t: "⠞",
  u: "⠥", v: "⠧", w: "⠺", x: "⠭", y: "⠽", z: "⠵", "-": "⠤", ",": "⠂",
};
const DIGITS = "⠚⠁⠃⠉⠙⠑⠋⠛⠓⠊";

/** Letters to cells, digit runs after a number sign, anything else to U+FFFD. */
export const toyTranslator: Translator = {
  id: "toy",
  displayName: "Toy Braille",
  translate(text: string): string {
    let out = "";
    let inNumber = false;
    for (const ch of text) {
      const d = ch >= "0" && ch <= "9" ? DIGITS[Number(ch)] : undefined;
      if (d) {
        if (!inNumber) out += "⠼";
        inNumber = true;
        out += d;
        continue;
      }
      inNumber = false;
      if (/\s/.test(ch)) out += BLANK_CELL;
      else out += LETTERS[ch.toLowerCase()] ?? "\uFFFD";
    }
    return out;
  },
};

/** The toy translator with the shared row modules, and the given clock or the system's. */
export const toyContext = (clock?: Clock): ExportContext => exportContext(toyTranslator, { clock });

export function layout(over: Partial<PageLayout> = {}): PageLayout {
  return { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40, ...over };
}

let rowCounter = 0;
export function row(type: string, data: string, id?: string): Row {
  return { id: id ?? `r${++rowCounter}`, type, data };
}

export function view(items: Row[], over: Partial<DocumentView> = {}): DocumentView {
  return { format: "Quillet", version: "1.0", name: "Test", author: "", layout: layout(), items, ...over };
}

export function doc(id: string, name: string, items: Row[], children: DocumentNode[] = []): DocumentNode {
  return { id, name, items, children };
}

export function book(documents: DocumentNode[], over: Partial<Book> = {}): Book {
  return { format: "Quillet", version: "1.0", name: "Book", author: "", layout: layout(), documents, ...over };
}
