import { bench, describe } from "vitest";
import { CZECH_ASCII_TABLE, brailleToAscii } from "./asciiTables";
import { applyEmbosserCoding, parseEmbosserCoding } from "./coding";
import { CzechTranslator } from "./register";
import { encodeWindows1250 } from "./encoders";

// Deterministic pseudo-random choices so every run measures the same input.
function lcg(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 0x100000000;
  };
}

const WORDS = [
  "Příliš", "žluťoučký", "kůň", "úpěl", "ďábelské", "ódy", "ČR", "PDFko", "USA", "škola", "úloha",
  "3,14", "12", "2.5", "10a", "1:2", "(x)", "\"text\"", "a", "i", "že", "–", "Výsledek:", "€", "§",
  "Σ", "α", "ověřte", "rovnici", "NATO", "číslo", "x=5", "DNA.", "2024", "3a", "b)", "vzdálenost",
];

function mixedRows(count: number, length: number): string[] {
  const rnd = lcg(42);
  const rows: string[] = [];
  for (let r = 0; r < count; r++) {
    let row = "";
    while (row.length < length) {
      row += WORDS[Math.floor(rnd() * WORDS.length)]!;
      row += rnd() < 0.1 ? ", " : rnd() < 0.05 ? ". " : " ";
    }
    rows.push(row.slice(0, length));
  }
  return rows;
}

const cs = new CzechTranslator();
const rows = mixedRows(10_000, 100);
const rowChars = rows.reduce((n, r) => n + r.length, 0);

describe(`Czech translator: 10,000 mixed rows (${(rowChars / 1e6).toFixed(2)} M chars; goal > 20 MB/s, i.e. < ${((rowChars / 20e6) * 1000).toFixed(0)} ms)`, () => {
  bench("translate every row", () => {
    for (const row of rows) cs.translate(row);
  });
});

const SIZE = 100_000;
const lower = "příliš žluťoučký kůň úpěl ďábelské ódy ".repeat(SIZE / 39 + 1).slice(0, SIZE);
const capitals = "PŘÍLIŠŽLUŤOUČKÝKŮŇÚPĚLĎÁBELSKÉÓDY".repeat(SIZE / 33 + 1).slice(0, SIZE);
const digits = "3,14159.2718,1.5".repeat(SIZE / 16 + 1).slice(0, SIZE);

describe("Czech translator on 100 kB strings (capitals and digits ≤ 3× lower-case)", () => {
  bench("lower-case", () => {
    cs.translate(lower);
  });
  bench("all capitals", () => {
    cs.translate(capitals);
  });
  bench("digits and separators", () => {
    cs.translate(digits);
  });
});

const rnd = lcg(7);
const cellList: string[] = [];
for (let i = 0; i < 600_000; i++) {
  const r = rnd();
  cellList.push(r < 0.15 ? "\u2800" : r < 0.16 ? "\n" : String.fromCharCode(0x2800 + Math.floor(rnd() * 64)));
}
const cells = cellList.join(""); // pages are joined into one flat text, as the exporters do
const coding = parseEmbosserCoding(CZECH_ASCII_TABLE.chars.map((ch) => String(ch.charCodeAt(0))).join(","))!;

describe("BRF bytes for 600,000 cells (goal < 30 ms)", () => {
  bench("brailleToAscii + coding + encodeWindows1250", () => {
    encodeWindows1250(applyEmbosserCoding(brailleToAscii(cells, CZECH_ASCII_TABLE), CZECH_ASCII_TABLE, coding));
  });
});
