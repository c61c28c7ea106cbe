// @vitest-environment happy-dom
import { render } from "preact";
import { beforeAll, describe, expect, it } from "vitest";
import { startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { BrailleCell, brailleHtml } from "./brailleCell";

startBookStore({ restore: false });

beforeAll(() => {
  registerModules();
  registerTranslators();
});

describe("braille cell", () => {
  it("lets a line break after the blank cells that end a word, in a full row and a light row alike", () => {
    const root = document.createElement("div");
    // Two blanks in a row, a word of one untranslatable character, a blank at the end.
    const data = "ahoj  světe ж konec ";
    render(<BrailleCell rowId="r" type="text" data={data} />, root);
    const cell = root.querySelector("[data-braille-cell]")!;
    const light = brailleHtml("text", data);
    expect(cell.innerHTML).toBe(light.html);
    expect(cell.getAttribute("aria-label")).toBe(light.label);
    const mark = '<span class="braille-cell__unknown" title="Untranslatable character">?</span>';
    expect(light.html).toBe(`⠁⠓⠕⠚⠀⠀<wbr>⠎⠧⠣⠞⠑⠀<wbr>${mark}⠀<wbr>⠅⠕⠝⠑⠉⠀`);
    render(null, root);
  });
});
