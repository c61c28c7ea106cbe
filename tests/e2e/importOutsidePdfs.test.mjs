// PDFs from the outside world, imported in the real window as a user does it:
// a page that runs away or would take too much memory is refused with a
// message while the others are imported, Cancel ends it at once, pages of
// every size are drawn at the size they are kept at, and JPEG 2000 images are
// decoded by the reader's WebAssembly decoders, which the page's content
// policy admits while it still evaluates no text as script.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { answerFileDialog, appWindows, descendantsOf, pollUntil, startApp } from "./lib/app.mjs";
import { ACCESSIBLE, accessibleTree, findAccessible } from "./lib/atspi.mjs";
import { box, hugeImage, jpx, nestedForms, nestedSaves, pdfOf } from "./lib/hostilePdfs.mjs";

const TITLE = "Import PDF pages";

/** The web view's worker threads: each worker of the page runs on a thread of its own. */
function workerThreads(app) {
  let count = 0;
  for (const p of [app.pid(), ...descendantsOf(app.pid())]) {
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

/** The text of the app's message box titled `title`, as a screen reader reads it; then it is accepted. */
async function messageBox(app, title, timeout) {
  const box = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the "${title}" message box`, timeout);
  const window = await pollUntil(async () => (await accessibleTree(app)).children.find((w) => w.name === title && w.states.includes("visible")), `"${title}" on the accessibility bus`);
  const text = findAccessible(window, (n) => n.role === "label" && n.name).map((n) => n.name).join("\n");
  execFileSync("xdotool", ["windowfocus", "--sync", box]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
  await pollUntil(() => !appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the "${title}" message box to close`);
  return text;
}

/** Opens the PDF in the import dialog through the file dialog, as a user does. */
async function openPdf(app, name, bytes) {
  const file = join(app.tempDir, name);
  writeFileSync(file, bytes);
  if (!(await app.execute("return !!document.querySelector('dialog.import-dialog[open]')"))) {
    await app.click(await app.findElement(".editor-hints .ribbon-link"));
    await app.findElement("dialog.import-dialog[open]");
  }
  await clickButton(app, ".import-dialog__source", "Add images / PDF…");
  await answerFileDialog(app, "Open", file);
  await app.findElement("dialog.pdf-dialog[open]");
}

/** The pages in the import: their names, sizes, and how many of their pixels are red. */
const importedPages = (app) =>
  app.executeAsync(`const done = arguments[0];
    (async () => {
      const imp = await window.__quilletImport();
      const out = [];
      for (const page of imp.importSession.pages.value) {
        const { bytes, mime, width, height } = page.image;
        const bitmap = await createImageBitmap(new Blob([bytes], { type: mime }));
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const pixels = context.getImageData(0, 0, width, height).data;
        let red = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] > 150 && pixels[i + 1] < 80 && pixels[i + 2] < 80) red++;
        out.push({ name: page.name, size: [width, height], red });
      }
      return out;
    })().then(done, (e) => done({ failed: String(e) }));`);

const tileStates = (app) =>
  app.execute(`return [...document.querySelectorAll(".pdf-dialog__tile")].map((tile) =>
    tile.querySelector(".pdf-dialog__thumb--failed") ? "failed" : tile.querySelector("canvas.pdf-dialog__thumb")?.width > 0 ? "drawn" : "waiting")`);

describe("PDFs from the outside world", () => {
  let app;
  before(async () => {
    app = await startApp({ env: ACCESSIBLE });
    await app.command("POST", "/timeouts", { script: 60000 });
    await app.waitFor("return !!document.querySelector('.editor-hints .ribbon-link')");
  });
  after(async () => {
    await app?.quit();
  });

  test("pages that cannot be drawn are refused, each with its reason, and the import goes on with the others", async () => {
    // The hostile pages lie far down the grid, so no thumbnail of theirs is drawn first.
    const pages = [...Array.from({ length: 57 }, () => box()), nestedForms(40), hugeImage(15000), nestedSaves(200_000), box()];
    await openPdf(app, "hostile.pdf", await pdfOf(pages));
    await app.sendKeys(await app.findElement(".pdf-dialog__range input"), "1, 58-61");
    await clickButton(app, ".pdf-dialog button", "Import 5 pages");
    const text = await messageBox(app, TITLE, 120000);
    assert.deepEqual(text.split("\n"), [
      "Could not render page 58 of hostile.pdf: it needs more memory than the import allows.",
      "Could not render page 59 of hostile.pdf: it needs more memory than the import allows.",
      "Could not render page 60 of hostile.pdf: it took longer than 30 seconds to draw.",
    ]);
    await app.waitFor(`return !document.querySelector(".pdf-dialog") && document.querySelector(".import-dialog__status")?.textContent === "2 pages, 0 tasks"`);
    const imported = await importedPages(app);
    assert.deepEqual(imported.map((p) => p.name), ["hostile – p. 1", "hostile – p. 61"]);
    assert.ok(imported.every((p) => p.red > 0), JSON.stringify(imported));
  });

  test("Cancel ends a page that runs away at once", async () => {
    const before = workerThreads(app);
    await openPdf(app, "runaway.pdf", await pdfOf([nestedSaves(200_000)]));
    await clickButton(app, ".pdf-dialog button", "Import 1 page");
    await app.waitFor(`return document.querySelector(".pdf-dialog .print-dialog__btn--ok")?.textContent === "Importing…"`);
    assert.ok(workerThreads(app) > before, "the reader draws in a worker of its own");
    const asked = Date.now();
    await clickButton(app, ".pdf-dialog button", "Cancel");
    await app.waitFor(`return !document.querySelector(".pdf-dialog") && document.querySelector(".import-dialog__status")?.textContent === "2 pages, 0 tasks"`);
    // Well before the page's time is up, the reader's worker is gone.
    await pollUntil(() => workerThreads(app) <= before, "the reader's worker to end", 10000);
    assert.ok(Date.now() - asked < 15000, `ended after ${Date.now() - asked} ms`);
  });

  test("pages of every size are drawn at the size they are kept at, thumbnails and imported pages alike", async () => {
    await app.execute("window.__quilletImport().then((imp) => imp.importSession.close())");
    await app.waitFor("return !document.querySelector('dialog.import-dialog')");
    await openPdf(app, "sizes.pdf", await pdfOf([box([14400, 14400]), box([612, 792], 75000), box([14400, 2350])]));
    await pollUntil(async () => !(await tileStates(app)).includes("waiting"), "the thumbnails");
    assert.deepEqual(await tileStates(app), ["drawn", "drawn", "drawn"]);
    await clickButton(app, ".pdf-dialog button", "Import 3 pages");
    await app.waitFor(`return !document.querySelector(".pdf-dialog") && document.querySelector(".import-dialog__status")?.textContent === "3 pages, 0 tasks"`, { timeout: 60000 });
    const imported = await importedPages(app);
    assert.deepEqual(imported.map((p) => p.size), [[3000, 3000], [2318, 3000], [3000, 490]]);
    // The red box is on every page: none is imported white.
    assert.ok(imported.every((p) => p.red > 0), JSON.stringify(imported));
  });

  test("a JPEG 2000 page imports with its image; the page compiles WebAssembly but evaluates no text as script", async () => {
    await app.execute("window.__quilletImport().then((imp) => imp.importSession.close())");
    await app.waitFor("return !document.querySelector('dialog.import-dialog')");
    await openPdf(app, "scan.pdf", await pdfOf([jpx(app.tempDir)]));
    await clickButton(app, ".pdf-dialog button", "Import 1 page");
    await app.waitFor(`return !document.querySelector(".pdf-dialog") && document.querySelector(".import-dialog__status")?.textContent === "1 page, 0 tasks"`, { timeout: 60000 });
    const [page] = await importedPages(app);
    // The image fills the page: it is red but for its very edges.
    assert.ok(page.red > 0.99 * page.size[0] * page.size[1], JSON.stringify(page));

    const policy = await app.executeAsync(`const done = arguments[0];
      (async () => {
        let evaluated = "yes";
        try {
          (0, eval)("1");
        } catch (e) {
          evaluated = e.name;
        }
        // The smallest module: the magic number and the version.
        const compiled = await WebAssembly.compile(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])).then(() => "yes", (e) => e.name);
        const decoder = await fetch(new URL("assets/pdfjs-wasm/openjpeg.wasm", location.href));
        return { evaluated, compiled, decoder: [decoder.status, decoder.headers.get("content-type")] };
      })().then(done, (e) => done({ failed: String(e) }));`);
    assert.deepEqual(policy, { evaluated: "EvalError", compiled: "yes", decoder: [200, "application/wasm"] });
  });
});
