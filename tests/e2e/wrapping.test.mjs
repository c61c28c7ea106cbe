// How the grid's cells wrap long rows in the real window: at spaces, and in
// braille after the blank cells that end a word; inside a word only when the
// word alone is wider than its cell.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const LONG_WORD = "_".repeat(60);
const ROWS = [
  "Do košíku dej jablka do deseti a spočítej, kolik jich zbylo na stole u okna",
  "Vypočítej: 45 − 18 = ____ a 72 + 19 = ____ a pak 100 − 37 = ____",
  `Doplň ${LONG_WORD} a hotovo`,
];

/**
 * The lines a cell's text is laid out in, as the offsets where each line starts,
 * read from the boxes of its characters; and whether it stays inside the cell.
 */
const LINES = `
  const [cell] = arguments;
  const text = [];
  const tops = [];
  const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (let i = 0; i < node.data.length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const box = [...range.getClientRects()].find((r) => r.width > 0);
      text.push(node.data[i]);
      tops.push(box ? Math.round(box.top) : null);
    }
  }
  const starts = [0];
  let line = tops.find((t) => t !== null);
  tops.forEach((top, i) => {
    if (top !== null && top > line + 2) {
      starts.push(i);
      line = top;
    }
  });
  return { text: text.join(""), starts, overflows: cell.scrollWidth > cell.clientWidth + 1 };`;

/** Line starts inside a word whose own line it did not start: the text was broken where it need not be. */
function needlessBreaks({ text, starts }, separator) {
  return starts
    .filter((p) => p > 0 && !separator.test(text[p - 1]))
    .filter((p) => {
      let word = p;
      while (word > 0 && !separator.test(text[word - 1])) word--;
      return !starts.includes(word);
    })
    .map((p) => `${text.slice(Math.max(0, p - 8), p)}|${text.slice(p, p + 8)}`);
}

describe("cell wrapping", () => {
  it("breaks text rows at spaces and braille after blank cells, and a word too wide for its cell inside it", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      for (const row of ROWS) {
        const area = Object.values(await app.execute(`return document.activeElement`))[0];
        await app.sendKeys(area, row + ENTER);
        await app.waitFor(`return document.activeElement?.closest(".editor-row--trailing") && !document.activeElement.value`);
      }
      await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing) .te__input").length === ${ROWS.length}`);
      const cells = await app.execute(`return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing)")].map((row) => ({
        view: row.querySelector(".te__view"), input: row.querySelector(".te__input"), braille: row.querySelector("[data-braille-cell]") }));`);
      for (const [i, { view, input, braille }] of cells.entries()) {
        const text = await app.execute(LINES, view);
        assert.ok(text.starts.length > 1, `row ${i + 1} wraps: ${JSON.stringify(text)}`);
        assert.deepEqual(needlessBreaks(text, /\s/), [], `row ${i + 1}: text broken inside a word`);
        assert.equal(text.overflows, false, `row ${i + 1}: text wider than its cell`);
        // The text area over the text wraps it into as many lines as the text shows.
        const heights = await app.execute(`const [view, input] = arguments; return [input.scrollHeight, view.offsetHeight];`, view, input);
        assert.equal(heights[0], heights[1], `row ${i + 1}: text area and text wrap alike`);

        const cells = await app.execute(LINES, braille);
        assert.ok(cells.starts.length > 1, `row ${i + 1} braille wraps: ${JSON.stringify(cells)}`);
        assert.deepEqual(needlessBreaks(cells, /[\s\u2800]/), [], `row ${i + 1}: braille broken inside a word`);
        assert.equal(cells.overflows, false, `row ${i + 1}: braille wider than its cell`);
      }
      // The word too wide for its cell begins a line and breaks inside.
      const long = await app.execute(LINES, cells[2].view);
      assert.ok(long.starts.some((p, k) => long.text[p - 1] === " " && long.starts[k + 1] < long.text.indexOf(" a hotovo")), JSON.stringify(long));
    });
  });
});
