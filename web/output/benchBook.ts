// A generated book for the benchmarks: mixed Czech text, headings, math and
// page breaks, deterministic so figures compare between runs.
import type { DocumentView, Row } from "../book";
import { layout } from "./testFixtures";

const WORDS = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů a jejich polohu v buňce úloha příklad řešení".split(" ");
const MATH = ["3 + 4 = 7", "x² − 2x + 1 = 0", "12,5 · 4 = 50", "√16 = 4", "a/b ≠ c"];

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

export function benchView(rows: Row[]): DocumentView {
  return { format: "Quillet", version: "1.0", name: "Sbírka úloh", author: "Bench", layout: layout(), items: rows };
}
