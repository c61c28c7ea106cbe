// Driven by bench/editor (not run on its own): see there.
import { startApp } from "../tests/e2e/lib/app.mjs";

const ROWS = 5000;
const KEYS = 40;
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function focusedKeys(app, text) {
  const el = await app.execute("return document.activeElement");
  await app.sendKeys(Object.values(el)[0], text);
}

const words = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů úloha".split(" ");
const rows = Array.from({ length: ROWS }, (_, i) =>
  i % 40 === 0
    ? { type: "heading1", data: `Kapitola ${i / 40 + 1}` }
    : { type: "text", data: Array.from({ length: 3 + (i % 4) }, (_, k) => words[(i + k * 5) % words.length]).join(" ") + "." },
);

/** Pastes rows after the first row of the document and waits until the grid holds `total` rows; the time it took. */
async function pasteAfterFirstRow(app, pasted, total) {
  const written = await app.invoke("plugin:clipboard-manager|write_text", { text: JSON.stringify(pasted) });
  if (written.error) throw new Error(written.error);
  await app.execute(`document.querySelector(".editor-area").scrollTop = 0;`);
  await app.waitFor(`return document.querySelector(".row-list__block .editor-row")?.querySelector("textarea") != null`);
  await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) .editor-row__cell--handle").click();
    document.querySelector(".editor-area").focus();`);
  const start = Date.now();
  await focusedKeys(app, `${CTRL}v${RELEASE}`);
  await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === ${total}`, { timeout: 120000 });
  return Date.now() - start;
}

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

const app = await startApp();
try {
  await app.command("POST", "/timeouts", { script: 600000 });
  await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
  await focusedKeys(app, `start${ENTER}${ESCAPE}`);
  await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 1`);

  // Scrolling a book of SCROLL_ROWS rows, twice; the second run is reported.
  await pasteAfterFirstRow(app, rows.slice(0, SCROLL_ROWS), SCROLL_ROWS + 1);
  await sleep(1500);
  await app.executeAsync(SCROLL);
  const frames = await app.executeAsync(SCROLL);

  const pasteMs = await pasteAfterFirstRow(app, rows.slice(SCROLL_ROWS), ROWS + 1);

  // Edit a row in the middle; time each key from its keydown to the frame after its braille changed.
  // Rows away from the view are shown in full only once their block comes near it.
  await app.execute(`
    const cell = document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell]")[${ROWS / 2}];
    (cell.closest("tbody") ?? cell).scrollIntoView({ block: "center" });
    window.__benchRowId = cell.getAttribute("data-content-cell");`);
  await app.waitFor(`return document.querySelector('[data-content-cell="' + window.__benchRowId + '"] textarea') !== null`);
  await app.execute(`
    const id = window.__benchRowId;
    const cell = document.querySelector('[data-content-cell="' + id + '"]');
    const area = cell.querySelector("textarea");
    area.focus();
    const braille = document.querySelector('[data-braille-cell="' + id + '"]');
    window.__lat = [];
    let start = 0;
    window.addEventListener("keydown", () => { start = performance.now(); }, true);
    new MutationObserver(() => {
      if (!start) return;
      const t0 = start; start = 0;
      requestAnimationFrame(() => window.__lat.push(performance.now() - t0));
    }).observe(braille, { childList: true, characterData: true, subtree: true });`);
  await focusedKeys(app, ENTER);
  await sleep(1000);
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
  console.log(`scroll of ${SCROLL_ROWS + 1} rows at ${SCROLL_STEP} px a frame: ${frames.length} frames`);
  console.log("measure                                   value      goal");
  console.log(`frame time, median                       ${percentile(frames, 0.5).toFixed(1).padStart(6)} ms`);
  console.log(`frame time, 95th percentile              ${percentile(frames, 0.95).toFixed(1).padStart(6)} ms   < 20 ms`);
  console.log(`frame time, max                          ${Math.max(...frames).toFixed(1).padStart(6)} ms   < 50 ms`);
  console.log(`frames over 50 ms                        ${String(frames.filter((f) => f > 50).length).padStart(6)}        0`);
  console.log(`document: ${ROWS + 1} rows (paste of ${ROWS - SCROLL_ROWS} rows after ${SCROLL_ROWS} took ${pasteMs} ms)`);
  console.log("measure                                   value      goal");
  console.log(`keystroke to painted braille, median     ${median(lat).toFixed(1).padStart(6)} ms   < 16 ms`);
  console.log(`keystroke to painted braille, max        ${Math.max(...lat).toFixed(1).padStart(6)} ms`);
  console.log(`rows rendered per keystroke              ${rowsPerKey.toFixed(2).padStart(6)}      1`);
  console.log(`braille calls per keystroke              ${braillePerKey.toFixed(2).padStart(6)}      1`);
  console.log(`preview rebuild after a one-row edit     ${median(builds).toFixed(1).padStart(6)} ms   < 10 ms (median of ${builds.length})`);
} finally {
  await app.quit().catch(() => {});
}
