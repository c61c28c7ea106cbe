import { bench, describe } from "vitest";
import { tokensToData, type Token } from "../../book";
import { CzechTranslator } from "../register";
import { MathModule } from "./science";
import { MusicModule } from "./music";

// Deterministic rows: about 100 tokens each, a control every few characters.
function rows(count: number, pieces: (i: number) => Token[]): string[] {
  const out: string[] = [];
  for (let r = 0; r < count; r++) {
    const tokens: Token[] = [];
    for (let i = 0; tokens.length < 100; i++) tokens.push(...pieces(r * 31 + i));
    out.push(tokensToData(tokens));
  }
  return out;
}

const TEXT = ["x", "2", "3", "+", "y", "=", "10", " ", "Ab", "√", "≠", "α", "−", "×"];
const MATH_CONTROLS = ["frac-open", "frac-close", "neq", "sqrt", "italic-open"];
const mathRows = rows(10_000, (i) => {
  const chars: Token[] = [...TEXT[i % TEXT.length]].map((character) => ({ type: "char", character }));
  return i % 4 === 0 ? [...chars, { type: "control", control: MATH_CONTROLS[i % MATH_CONTROLS.length] }] : chars;
});
const NOTES = ["m-o-4", "m-n-c4", "m-n-d8", "m-r-2", "m-bar", "m-sharp", "m-n-g16", "m-dot"];
const musicRows = rows(10_000, (i) => [{ type: "control", control: NOTES[i % NOTES.length] }]);

const cs = new CzechTranslator();

describe("notation rows", () => {
  bench("10,000 math rows of ~100 tokens (Czech)", () => {
    for (const row of mathRows) MathModule.getBraille(row, cs);
  });
  bench("10,000 music rows of 100 controls", () => {
    for (const row of musicRows) MusicModule.getBraille(row, cs);
  });
});
