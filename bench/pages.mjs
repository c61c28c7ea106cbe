// Driven by bench/pages (not run on its own): see there.
import { readFileSync } from "node:fs";
import { descendantsOf, processName, startApp } from "../tests/e2e/lib/app.mjs";
import { focusedKeys, pasteRows } from "./editorKeys.mjs";

/** Milliseconds of CPU (user and system) the app's processes have used (ticks of 10 ms). */
function cpuMs(app) {
  let ticks = 0;
  for (const pid of descendantsOf(app.driver.pid)) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks * 10;
}

/**
 * Milliseconds the web process's main thread has run. The frame work below is timed
 * up to a message posted in the frame, so tasks queued behind that message (pages
 * handed to a worker, pictures coming back) fall outside it; this counts them all.
 */
function pageThreadMs(app) {
  const web = descendantsOf(app.driver.pid).find((pid) => processName(pid) === "WebKitWebProces");
  if (!web) return NaN;
  try {
    return Number(readFileSync(`/proc/${web}/task/${web}/schedstat`, "utf8").split(" ")[0]) / 1e6;
  } catch {
    return NaN;
  }
}

// Rows of three braille lines each, 17 lines to a page: about 500 pages (bench/pages
// also runs 11600 rows, about 2,000 pages, through BENCH_PAGES_ROWS).
// Times are the page's clock; the CPU the app's processes used while scrolling
// is read beside them, as a busy machine stretches the times.
const ROWS = Number(process.env.BENCH_PAGES_ROWS ?? 2900);
const FRAMES = 400;
const STEP_PX = 120;
const EDITS = 8;
const DEBOUNCE_MS = 400;
const ENTER = "\uE007";
const F6 = "\uE036";

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const quantile = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


const words = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů a pak i celá slova".split(" ");
const rows = Array.from({ length: ROWS }, (_, i) =>
  i % 60 === 0
    ? { type: "heading1", data: `Kapitola ${i / 60 + 1}` }
    : { type: "text", data: Array.from({ length: 16 }, (_, k) => words[(i + k * 5) % words.length]).join(" ") + "." },
);

const app = await startApp();
try {
  await pasteRows(app, rows);

  await focusedKeys(app, F6);
  const pages = await app.waitFor(
    `const m = /^([\\d,]+) pages/.exec(document.querySelector(".pages-panel__count")?.textContent ?? "");
     return m && !document.querySelector(".pages-panel__count--stale") && Number(m[1].replace(/,/g, ""));`,
    { timeout: 60000 },
  );
  const listWidth = await app.execute(`return document.querySelector(".pages-panel__list").clientWidth`);

  // Scroll the list by a fixed step every frame. A frame's work runs from its
  // animation-frame callbacks through the rendering that follows them, up to
  // the first task after it (a message posted from the callback).
  await app.command("POST", "/timeouts", { script: 120000 });
  const scrollRun = async () => {
    const cpuBefore = cpuMs(app);
    const threadBefore = pageThreadMs(app);
    const run = await app.executeAsync(
      `const [frames, step, done] = arguments;
       const list = document.querySelector(".pages-panel__list");
       list.scrollTop = 0;
       const work = [], gaps = [], slots = [];
       const channel = new MessageChannel();
       let start = 0, last = 0, n = 0;
       channel.port1.onmessage = () => {
         work.push(performance.now() - start);
         slots.push(list.querySelectorAll('[role="option"]').length);
         if (n < frames) requestAnimationFrame(frame); else done({ work, gaps, slots });
       };
       const frame = (t) => {
         start = performance.now();
         if (last) gaps.push(t - last);
         last = t;
         n++;
         list.scrollTop += step;
         channel.port2.postMessage(0);
       };
       requestAnimationFrame(frame);`,
      FRAMES,
      STEP_PX,
    );
    return { ...run, cpu: (cpuMs(app) - cpuBefore) / FRAMES, thread: (pageThreadMs(app) - threadBefore) / FRAMES };
  };
  const scroll = await scrollRun();
  // The same scroll of the list with its pages hidden: what the machine and the
  // rest of the window cost, for comparison on a busy machine.
  await app.execute(`const s = document.createElement("style"); s.id = "bench-bare"; s.textContent = ".pages-panel__slot { display: none }"; document.head.append(s);`);
  const bare = await scrollRun();
  await app.execute(`document.getElementById("bench-bare").remove()`);

  // Edit a row in the middle of the book and time from the key to the frame
  // after the current page's picture changed.
  // Rows far from the view are not in the page: scroll the editor to the
  // middle of the book and take a row from the view's centre on.
  // The current page is the one a row starts on, and the keys add to the row's
  // end: a row that runs on to the next page changes only that page. So the row
  // taken is one that the next row follows with no page mark between them.
  await app.execute(`
    const area = document.querySelector(".editor-area");
    area.scrollTop = (area.scrollHeight - area.clientHeight) / 2;`);
  await app.waitFor(`
    const area = document.querySelector(".editor-area").getBoundingClientRect();
    const middle = (area.top + area.bottom) / 2;
    const shown = (line) => line?.matches(".editor-row:not(.editor-row--trailing):not(.editor-row--held)") && line.getBoundingClientRect().height > 0;
    const line = [...document.querySelectorAll(".editor-row")].find((row) => {
      const r = row.getBoundingClientRect();
      return shown(row) && r.bottom >= middle - 40 && r.top <= area.bottom && shown(row.nextElementSibling);
    });
    const cell = line?.querySelector("[data-content-cell]");
    if (cell) window.__benchRowId = cell.getAttribute("data-content-cell");
    return !!cell;`);
  await app.waitFor(`return document.querySelector('[data-content-cell="' + window.__benchRowId + '"] textarea') !== null`);
  await app.execute(`document.querySelector('[data-content-cell="' + window.__benchRowId + '"] textarea').focus()`);
  await focusedKeys(app, ENTER);
  await app.waitFor(`return !!document.querySelector(".pages-panel__slot--current canvas")`, { timeout: 10000 });
  await sleep(2500);
  await app.execute(`
    window.__lat = [];
    let start = 0;
    window.addEventListener("keydown", () => { start = performance.now(); }, true);
    // A page's picture is painted from a fresh transform; it is on screen in the frame after.
    const setTransform = CanvasRenderingContext2D.prototype.setTransform;
    CanvasRenderingContext2D.prototype.setTransform = function (...args) {
      if (start && this.canvas.closest(".pages-panel__slot--current")) {
        const t0 = start; start = 0;
        requestAnimationFrame(() => window.__lat.push(performance.now() - t0));
      }
      return setTransform.apply(this, args);
    };`);
  for (let i = 0; i < EDITS; i++) {
    await focusedKeys(app, "abcdefgh"[i]);
    await app.waitFor(`return window.__lat.length === ${i + 1}`, { timeout: 10000 });
    await sleep(600);
  }
  const lat = await app.execute(`return window.__lat`);
  const buildMs = await app.execute(`return window.__quilletEditorStats.lastPreviewMs`);

  const f = (x) => x.toFixed(1).padStart(7);
  console.log(`book: ${ROWS + 1} rows, ${pages} braille pages; list ${listWidth} px wide; ${FRAMES} frames scrolled ${STEP_PX} px each`);
  console.log("measure                                          value      goal");
  console.log(`scroll frame work, median                      ${f(quantile(scroll.work, 0.5))} ms   (bare list ${f(quantile(bare.work, 0.5))} ms)`);
  console.log(`scroll frame work, 95th percentile             ${f(quantile(scroll.work, 0.95))} ms   < 16 ms (bare list ${f(quantile(bare.work, 0.95))} ms)`);
  console.log(`scroll frame work, max                         ${f(Math.max(...scroll.work))} ms`);
  console.log(`frame interval while scrolling, median         ${f(quantile(scroll.gaps, 0.5))} ms   (bare list ${f(quantile(bare.gaps, 0.5))} ms)`);
  console.log(`frame interval while scrolling, 95th percentile${f(quantile(scroll.gaps, 0.95))} ms   (bare list ${f(quantile(bare.gaps, 0.95))} ms)`);
  console.log(`CPU of the app's processes per scroll frame    ${f(scroll.cpu)} ms   (bare list ${f(bare.cpu)} ms)`);
  console.log(`  of which the page's main thread              ${f(scroll.thread)} ms   (bare list ${f(bare.thread)} ms)`);
  console.log(`pages in the document while scrolling, max     ${String(Math.max(...scroll.slots)).padStart(7)}      visible + 4`);
  console.log(`edit to repainted page, median                 ${f(quantile(lat, 0.5))} ms   < ${DEBOUNCE_MS + 20} ms`);
  console.log(`edit to repainted page, max                    ${f(Math.max(...lat))} ms`);
  console.log(`  of which the last preview build              ${f(buildMs)} ms`);
} finally {
  await app.quit().catch(() => {});
}
