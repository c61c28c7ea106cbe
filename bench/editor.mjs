// Driven by bench/editor (not run on its own): see there.
import { startApp } from "../tests/e2e/lib/app.mjs";
import { focusedKeys, pasteRows, watchKeystrokes } from "./editorKeys.mjs";

const ROWS = 5000;
const KEYS = 40;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const words = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů úloha".split(" ");
const rows = Array.from({ length: ROWS }, (_, i) =>
  i % 40 === 0
    ? { type: "heading1", data: `Kapitola ${i / 40 + 1}` }
    : { type: "text", data: Array.from({ length: 3 + (i % 4) }, (_, k) => words[(i + k * 5) % words.length]).join(" ") + "." },
);

// Scrolls the editor from top to bottom by SCROLL_STEP px a frame; the time between frames.
const SCROLL_ROWS = 2000;
const SCROLL_STEP = 400;
const SCROLL = `
  const done = arguments[0];
  const area = document.querySelector(".editor-area");
  area.scrollTop = 0;
  setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => {
    const frames = [];
    let last = performance.now();
    const step = () => {
      const now = performance.now();
      frames.push(now - last);
      last = now;
      if (area.scrollTop + area.clientHeight >= area.scrollHeight - 1) done(frames);
      else {
        area.scrollTop += ${SCROLL_STEP};
        requestAnimationFrame(step);
      }
    };
    area.scrollTop += ${SCROLL_STEP};
    requestAnimationFrame(step);
  })), 1000);`;
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(p * xs.length))];

// The grid swapped for an empty box of its height: the same scroll then shows
// what a frame costs with no grid at all (this machine, the engine and the
// rest of the window), which tells a slow machine from a slow grid. Taken
// out, not hidden: the editor goes on measuring a grid that is only hidden.
const EMPTY_GRID = `
  const grid = document.querySelector(".row-list");
  const box = document.createElement("div");
  box.style.height = grid.offsetHeight + "px";
  grid.replaceWith(box);`;

// The grid swapped for a copy of as many rows, all built already: the same
// scroll then costs what drawing the rows costs, without building rows as
// they come into view. Rows of the grid as it shows them while scrolling
// (light rows) are copied over and over; false when the grid has none.
const BUILT_GRID = `
  const done = arguments[0];
  const area = document.querySelector(".editor-area");
  area.scrollTop = 0;
  let frame = 0;
  const scrollAWhile = () => {
    if (frame++ < 20) {
      area.scrollTop += ${SCROLL_STEP};
      requestAnimationFrame(scrollAWhile);
      return;
    }
    const grid = document.querySelector(".row-list");
    const rows = [...grid.querySelectorAll("tr[data-light-row]:not(.editor-row--held)")];
    if (!rows.length) return done(false);
    const copy = grid.cloneNode(false);
    const head = grid.querySelector(":scope > thead");
    if (head) copy.append(head.cloneNode(true));
    for (let start = 0; start < ${SCROLL_ROWS}; start += 10) {
      const block = document.createElement("tbody");
      block.className = "row-list__block";
      for (let i = start; i < start + 10; i++) block.append(rows[i % rows.length].cloneNode(true));
      copy.append(block);
    }
    grid.replaceWith(copy);
    done(true);
  };
  setTimeout(() => requestAnimationFrame(scrollAWhile), 500);`;

// Scrolling a book of SCROLL_ROWS rows, twice; the second run is reported.
// Then the same scroll with the rows built already, and with no rows.
let frames;
let built;
let bare;
const scrolling = await startApp();
try {
  await scrolling.command("POST", "/timeouts", { script: 600000 });
  await pasteRows(scrolling, rows.slice(0, SCROLL_ROWS));
  await sleep(1500);
  await scrolling.executeAsync(SCROLL);
  frames = await scrolling.executeAsync(SCROLL);
  if (await scrolling.executeAsync(BUILT_GRID)) {
    await scrolling.executeAsync(SCROLL);
    built = await scrolling.executeAsync(SCROLL);
  }
  await scrolling.execute(EMPTY_GRID);
  bare = await scrolling.executeAsync(SCROLL);
} finally {
  await scrolling.quit().catch(() => {});
}
console.log(`scroll of ${SCROLL_ROWS + 1} rows at ${SCROLL_STEP} px a frame: ${frames.length} frames`);
console.log("measure                                   value      goal");
console.log(`frame time, median                       ${percentile(frames, 0.5).toFixed(1).padStart(6)} ms`);
console.log(`frame time, 95th percentile              ${percentile(frames, 0.95).toFixed(1).padStart(6)} ms   < 20 ms`);
console.log(`frame time, max                          ${Math.max(...frames).toFixed(1).padStart(6)} ms   < 50 ms`);
console.log(`frames over 50 ms                        ${String(frames.filter((f) => f > 50).length).padStart(6)}        0`);
// Median, 95th percentile and max of a comparison scroll, under its label.
const printComparison = (label, xs) => {
  for (const [what, value] of [["median", percentile(xs, 0.5)], ["95th percentile", percentile(xs, 0.95)], ["max", Math.max(...xs)]]) {
    console.log(`${`${label}: ${what}`.padEnd(41)}${value.toFixed(1).padStart(6)} ms`);
  }
};
if (built) printComparison("rows built already", built);
else console.log("rows built already: the grid showed no light rows to copy");
printComparison("with no rows drawn", bare);

const app = await startApp();
try {
  const pasteMs = await pasteRows(app, rows);

  // Edit a row in the middle; time each key from its keydown to the frame after its braille changed.
  await watchKeystrokes(app, ROWS / 2);
  // Counters are read around each keystroke alone: a preview build that lands
  // later moves page marks, which is not the keystroke's work.
  let rowsRendered = 0;
  let brailleCalls = 0;
  for (let i = 0; i < KEYS; i++) {
    const before = await app.execute(`return { ...window.__quilletEditorStats }`);
    await focusedKeys(app, "abcdefghij"[i % 10]);
    await app.waitFor(`return window.__lat.length === ${i + 1}`, { timeout: 10000 });
    const after = await app.execute(`return { ...window.__quilletEditorStats }`);
    if (after.previewBuilds === before.previewBuilds) {
      rowsRendered += after.rowRenders - before.rowRenders;
      brailleCalls += after.brailleCalls - before.brailleCalls;
    }
    await sleep(450);
  }
  const lat = await app.execute(`return window.__lat`);

  // Preview rebuilds after single one-row edits, once the debounce has run.
  const builds = [];
  for (let i = 0; i < 5; i++) {
    const n = await app.execute(`return window.__quilletEditorStats.previewBuilds`);
    await focusedKeys(app, "x");
    await app.waitFor(`return window.__quilletEditorStats.previewBuilds > ${n}`, { timeout: 10000 });
    builds.push(await app.execute(`return window.__quilletEditorStats.lastPreviewMs`));
  }

  const rowsPerKey = rowsRendered / KEYS;
  const braillePerKey = brailleCalls / KEYS;
  console.log(`document: ${ROWS + 1} rows (paste of ${ROWS} rows took ${pasteMs} ms)`);
  console.log("measure                                   value      goal");
  console.log(`keystroke to painted braille, median     ${median(lat).toFixed(1).padStart(6)} ms   < 16 ms`);
  console.log(`keystroke to painted braille, max        ${Math.max(...lat).toFixed(1).padStart(6)} ms`);
  console.log(`rows rendered per keystroke              ${rowsPerKey.toFixed(2).padStart(6)}      1`);
  console.log(`braille calls per keystroke              ${braillePerKey.toFixed(2).padStart(6)}      1`);
  console.log(`preview rebuild after a one-row edit     ${median(builds).toFixed(1).padStart(6)} ms   < 10 ms (median of ${builds.length})`);
} finally {
  await app.quit().catch(() => {});
}
