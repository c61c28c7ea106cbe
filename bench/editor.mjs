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
