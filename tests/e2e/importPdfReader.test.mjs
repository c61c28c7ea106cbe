// A PDF import in the real window, for what it holds: pdf.js opens and draws
// the PDF in the import's own worker and never loads on the page's thread;
// the PDF pages dialog keeps thumbnails only for the tiles near its view; and
// closing the import dialog ends every worker the import started.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { answerFileDialog, appWindows, pollUntil, repoRoot, startApp } from "./lib/app.mjs";

const PAGES = 60;

async function writeTextPdf(file) {
  const webRequire = createRequire(join(repoRoot, "web/package.json"));
  const { PDFDocument } = webRequire("pdf-lib");
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(webRequire("@pdf-lib/fontkit"));
  const font = await pdf.embedFont(readFileSync("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"), { subset: true });
  for (let n = 1; n <= PAGES; n++) {
    const page = pdf.addPage([595, 842]);
    page.drawText(`Cvičení ${n}`, { x: 56, y: 760, size: 40, font });
    for (let line = 0; line < 20; line++) page.drawText("Příliš žluťoučký kůň úpěl ďábelské ódy.", { x: 56, y: 700 - line * 30, size: 18, font });
  }
  writeFileSync(file, await pdf.save());
}

/** The app's process and its children. */
function processTree(pid) {
  const children = new Map();
  for (const p of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, "utf8");
      const parent = stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
      children.set(parent, [...(children.get(parent) ?? []), p]);
    } catch {
      // gone meanwhile
    }
  }
  const all = [String(pid)];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

/** The web view's worker threads: each worker of the page runs on a thread of its own. */
function workerThreads(app) {
  let count = 0;
  for (const p of processTree(app.pid())) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${p}/task`);
    } catch {
      continue;
    }
    for (const t of tasks) {
      try {
        if (readFileSync(`/proc/${p}/task/${t}/comm`, "utf8").startsWith("WebCore: Worker")) count++;
      } catch {
        // ended meanwhile
      }
    }
  }
  return count;
}

async function clickButton(app, css, label) {
  await app.waitFor(`return [...document.querySelectorAll(${JSON.stringify(css)})].some((b) => b.textContent === ${JSON.stringify(label)} && !b.disabled)`);
  await app.execute(
    `[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === ${JSON.stringify(label)}).setAttribute("data-e2e", "target")`,
  );
  const element = await app.findElement('[data-e2e="target"]');
  await app.execute('document.querySelector("[data-e2e=target]").removeAttribute("data-e2e")');
  await app.click(element);
}

/** The page numbers of the tiles that show a thumbnail. */
const drawnTiles = (app) =>
  app.execute(`return [...document.querySelectorAll(".pdf-dialog__tile")]
    .filter((tile) => tile.querySelector("canvas.pdf-dialog__thumb")?.width > 0)
    .map((tile) => Number(tile.querySelector(".pdf-dialog__page").textContent))`);

describe("PDF import", () => {
  let app;
  let workersBefore;
  before(async () => {
    app = await startApp();
    await app.command("POST", "/timeouts", { script: 60000 });
    await app.waitFor("return !!document.querySelector('.editor-hints .ribbon-link')");
    workersBefore = workerThreads(app);
  });
  after(async () => {
    await app?.quit();
  });

  test("the PDF pages dialog holds thumbnails only for the tiles near its view", async () => {
    const file = join(app.tempDir, "textbook.pdf");
    await writeTextPdf(file);
    await app.click(await app.findElement(".editor-hints .ribbon-link"));
    await app.findElement("dialog.import-dialog[open]");
    await clickButton(app, ".import-dialog__source", "Add images / PDF…");
    await answerFileDialog(app, "Open", file);
    await app.findElement("dialog.pdf-dialog[open]");

    // The first tiles get theirs; the far ones wait.
    await pollUntil(async () => (await drawnTiles(app)).includes(1), "the first thumbnail", 30000);
    await pollUntil(async () => {
      const drawn = await drawnTiles(app);
      await new Promise((r) => setTimeout(r, 500));
      return JSON.stringify(drawn) === JSON.stringify(await drawnTiles(app)) && drawn;
    }, "the thumbnails near the view", 30000);
    const first = await drawnTiles(app);
    assert.ok(first.length < PAGES && !first.includes(PAGES), `near the top: ${first}`);

    // Scrolled to the end, the last tiles get theirs and the first let theirs go.
    await app.execute(`const grid = document.querySelector(".pdf-dialog__grid"); grid.scrollTop = grid.scrollHeight;`);
    await pollUntil(async () => {
      const drawn = await drawnTiles(app);
      return drawn.includes(PAGES) && !drawn.includes(1);
    }, "the thumbnails at the end, and none at the top", 30000);
  });

  test("pdf.js never loads on the page's thread; closing the import ends its workers and has the web view give its memory back", async () => {
    await app.sendKeys(await app.findElement(".pdf-dialog__range input"), "1-3");
    await clickButton(app, ".pdf-dialog button", "Import 3 pages");
    await app.waitFor(
      `return !document.querySelector(".pdf-dialog") && document.querySelector(".import-dialog__status")?.textContent === "3 pages, 0 tasks"`,
      { timeout: 60000 },
    );
    // The pages are drawn in the page view and the list like any other.
    await app.waitFor(`return document.querySelector(".import-canvas__page")?.width === 1653 && document.querySelectorAll("canvas.import-pages__thumb-image").length === 3`);
    assert.ok(workerThreads(app) > workersBefore, "the import's workers run while it is open");
    // pdf.js names itself in the global scope of whatever loads it.
    assert.deepEqual(await app.execute("return [typeof globalThis.pdfjsLib, typeof globalThis.pdfjsWorker]"), ["undefined", "undefined"]);

    // The web view's process gave the page its release (true: the engine's own
    // is there to call); closing asks for it once.
    await app.execute(`const release = window.__quilletReleaseMemory;
      window.__e2eReleases = [];
      window.__quilletReleaseMemory = () => { const asked = release(); window.__e2eReleases.push(asked); return asked; };`);
    await clickButton(app, ".import-dialog__bar button", "Close");
    const box = await pollUntil(() => appWindows(app, "^Import pages$", { visibleOnly: true })[0], "the discard question");
    execFileSync("xdotool", ["windowfocus", "--sync", box]);
    execFileSync("xdotool", ["key", "--clearmodifiers", "alt+o"]);
    await app.waitFor("return !document.querySelector('dialog.import-dialog')");
    await pollUntil(() => workerThreads(app) === workersBefore, "the import's workers to end", 20000);
    assert.deepEqual(await app.execute("return window.__e2eReleases"), [true]);
  });
});
