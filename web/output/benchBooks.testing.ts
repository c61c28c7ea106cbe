// Generated books for the benchmarks, deterministic so figures compare
// between runs.
import type { DocumentView, Row } from "../book";
import { layout } from "./fixtures.testing";

const WORDS = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů a jejich polohu v buňce úloha příklad řešení".split(" ");
const MATH = ["3 + 4 = 7", "x² − 2x + 1 = 0", "12,5 · 4 = 50", "√16 = 4", "a/b ≠ c"];

/** A mix of short text rows, headings, math and page breaks (about 600 pages for 10,000 rows). */
export function benchRows(count: number): Row[] {
  const rows: Row[] = [];
  for (let i = 0; i < count; i++) {
    const id = `bench-${i}`;
    if (i % 200 === 199) rows.push({ id, type: "page-break", data: "" });
    else if (i % 40 === 0) rows.push({ id, type: "heading1", data: `Kapitola ${i / 40 + 1}` });
    else if (i % 20 === 0) rows.push({ id, type: "heading2", data: `Cvičení ${i}` });
    else if (i % 7 === 0) rows.push({ id, type: "math", data: MATH[i % MATH.length] });
    else {
      const n = 2 + (i % 3);
      const words = Array.from({ length: n }, (_, k) => WORDS[(i * 7 + k * 3) % WORDS.length]);
      rows.push({ id, type: "text", data: words.join(" ") + (i % 3 === 0 ? " 25." : ".") });
    }
  }
  return rows;
}

const PROSE = (
  "ve staré škole na kraji města se každé ráno scházeli žáci první třídy a paní učitelka jim " +
  "trpělivě vysvětlovala jak se čtou písmena číslice i znaménka protože bez nich nelze porozumět " +
  "žádné úloze z matematiky ani z českého jazyka odpoledne chodili domů přes louku kde kvetly " +
  "sedmikrásky pampelišky a vlčí máky vedle potoka stál mlýn jehož kolo se otáčelo celý den " +
  "nejdůležitější přírodovědného dobrodružství"
).split(" ");

/**
 * An ordinary book of paragraphs: about 14 Czech words a row, a heading every
 * 400 rows and a page break every 97 (about 1,750 pages for 10,000 rows).
 */
export function paragraphRows(count: number): Row[] {
  const rows: Row[] = [];
  for (let i = 0; i < count; i++) {
    const id = `para-${i}`;
    if (i % 97 === 96) rows.push({ id, type: "page-break", data: "" });
    else if (i % 400 === 0) rows.push({ id, type: "heading1", data: `Kapitola ${i / 400 + 1}: Čtení a psaní` });
    else {
      const n = 12 + ((i * 5) % 6);
      const words = Array.from({ length: n }, (_, k) => PROSE[(i * 13 + k * 7) % PROSE.length]);
      if (i % 5 === 0) words.splice(n >> 1, 0, String(10 + (i % 90)) + ",");
      const text = words.join(" ");
      rows.push({ id, type: "text", data: text[0].toUpperCase() + text.slice(1) + "." });
    }
  }
  return rows;
}

export function benchView(rows: Row[]): DocumentView {
  return { format: "Quillet", version: "1.0", name: "Sbírka úloh", author: "Bench", layout: layout(), items: rows };
}
