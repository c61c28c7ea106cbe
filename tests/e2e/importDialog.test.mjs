// The import dialog in the real application: a PDF made here with Debian's
// tools, plain and encrypted, through the native open dialog and the import's
// PDF reader; task rectangles drawn with real pointer input; documents created
// with their cropped source images; a PNG dropped onto the editor.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { answerFileDialog, appWindows, pollUntil, repoRoot, startApp } from "./lib/app.mjs";

const PASSWORD = "kůň-7";
const ENTER = "\uE007";

// Three pages of 1000 × 1400 pixels at 200 dpi: a red block at the top left
// and a blue one below it; page n has n green marks along its bottom edge.
function makePdfs() {
  const dir = mkdtempSync(join(tmpdir(), "quillet-import-"));
  const pages = [1, 2, 3].map((n) => {
    const file = join(dir, `page${n}.png`);
    const marks = Array.from({ length: n }, (_, i) => `rectangle ${100 + i * 120},1300 ${180 + i * 120},1360`);
    execFileSync("/usr/bin/convert", [
      "-size", "1000x1400", "xc:white",
      "-fill", "#cc0000", "-draw", "rectangle 100,100 499,399",
      "-fill", "#0000cc", "-draw", "rectangle 200,700 899,1199",
      "-fill", "#00aa00", ...marks.flatMap((m) => ["-draw", m]),
      "-units", "PixelsPerInch", "-density", "200", file,
    ]);
    return file;
  });
  mkdirSync(join(dir, "plain"));
  mkdirSync(join(dir, "locked"));
  const plain = join(dir, "plain", "exercises.pdf");
  const locked = join(dir, "locked", "exercises.pdf");
  execFileSync("img2pdf", [...pages, "-o", plain]);
  execFileSync("qpdf", ["--encrypt", PASSWORD, PASSWORD, "256", "--", plain, locked]);
  const png = join(dir, "photo.png");
  execFileSync("/usr/bin/convert", ["-size", "640x480", "xc:#0000cc", png]);
  return { dir, plain, locked, png };
}

// Two pages of text in two embedded fonts, with a rule: what a thumbnail draws
// through the web view's font loading.
async function writeTextPdf(file) {
  const webRequire = createRequire(join(repoRoot, "web/package.json"));
  const { PDFDocument, rgb } = webRequire("pdf-lib");
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(webRequire("@pdf-lib/fontkit"));
  const font = await pdf.embedFont(readFileSync("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"), { subset: true });
  const bold = await pdf.embedFont(readFileSync("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"), { subset: true });
  for (const n of [1, 2]) {
    const page = pdf.addPage([595, 842]);
    page.drawText(`Cvičení ${n}`, { x: 56, y: 760, size: 40, font: bold });
    for (let line = 0; line < 12; line++) page.drawText("Příliš žluťoučký kůň úpěl ďábelské ódy.", { x: 56, y: 700 - line * 40, size: 24, font });
    page.drawRectangle({ x: 56, y: 200, width: 480, height: 4, color: rgb(0.8, 0.1, 0.1) });
  }
  writeFileSync(file, await pdf.save());
}

/** A binary PGM file as { width, height, grey }. */
function readPgm(file) {
  const bytes = readFileSync(file);
  const header = bytes.subarray(0, 64).toString("latin1").match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  return { width: Number(header[1]), height: Number(header[2]), grey: bytes.subarray(header[0].length) };
}

/** The ink (255 − grey) of each square cell of `side` pixels, over columns × rows cells. */
function inkCells({ width, grey }, side, columns, rows) {
  const out = [];
  for (let cy = 0; cy < rows; cy++) {
    for (let cx = 0; cx < columns; cx++) {
      let sum = 0;
      for (let y = cy * side; y < (cy + 1) * side; y++) for (let x = cx * side; x < (cx + 1) * side; x++) sum += 255 - grey[y * width + x];
      out.push(sum / (side * side));
    }
  }
  return out;
}

function correlation(a, b) {
  const mean = (v) => v.reduce((s, x) => s + x, 0) / v.length;
  const [ma, mb] = [mean(a), mean(b)];
  let [ab, aa, bb] = [0, 0, 0];
  a.forEach((x, i) => {
    ab += (x - ma) * (b[i] - mb);
    aa += (x - ma) ** 2;
    bb += (b[i] - mb) ** 2;
  });
  return ab / Math.sqrt(aa * bb);
}

/** Accepts (Return) or cancels (Escape) the native message box of that title. */
async function answerMessageBox(app, title, key = "Return") {
  const id = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the ${title} message box`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  await pollUntil(() => !appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the ${title} message box to close`);
}

/** A script that says when that many PDF page thumbnails are drawn. */
const THUMBS_DRAWN = (count) =>
  `return [...document.querySelectorAll(".pdf-dialog canvas.pdf-dialog__thumb")].filter((c) => c.width > 0).length === ${count}`;

const text = (app, css) => app.execute(`return document.querySelector(${JSON.stringify(css)})?.textContent ?? null`, );
const texts = (app, css) => app.execute(`return [...document.querySelectorAll(${JSON.stringify(css)})].map((e) => e.textContent)`);

async function clickButton(app, css, label) {
  const id = await app.execute(
    `const [css, label] = arguments;
     const b = [...document.querySelectorAll(css)].find((e) => e.textContent === label && !e.disabled);
     if (!b) return false;
     b.setAttribute("data-e2e", "target");
     return true;`,
    css,
    label,
  );
  assert.ok(id, `button ${label}`);
  const element = await app.findElement('[data-e2e="target"]');
  await app.execute('document.querySelector("[data-e2e=target]").removeAttribute("data-e2e")');
  await app.click(element);
}

/** Drags with the mouse from one point of the page image to another (in page pixels). */
async function drawOnPage(app, from, to) {
  const box = await app.execute(`const r = document.querySelector(".import-canvas__overlay").getBoundingClientRect();
    const [w, h] = document.querySelector(".import-canvas__overlay").getAttribute("viewBox").split(" ").slice(2).map(Number);
    return { left: r.left, top: r.top, sx: r.width / w, sy: r.height / h };`);
  const at = ([x, y]) => ({ x: Math.round(box.left + x * box.sx), y: Math.round(box.top + y * box.sy) });
  const steps = [0.25, 0.5, 0.75, 1].map((f) => at([from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f]));
  await app.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", duration: 0, origin: "viewport", ...at(from) },
          { type: "pointerDown", button: 0 },
          ...steps.map((p) => ({ type: "pointerMove", duration: 50, origin: "viewport", ...p })),
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  });
  await app.command("DELETE", "/actions");
  return box.sx;
}

// The stored book as the autosave holds it: documents with their source image
// sizes, and each stored image decoded to its real size and middle colour.
const STORED_IMAGES = `
  const done = arguments[0];
  const open = indexedDB.open("quillet");
  open.onerror = () => done({ failed: "open" });
  open.onsuccess = async () => {
    const db = open.result;
    const get = (store, key) => new Promise((resolve, reject) => {
      const r = db.transaction(store).objectStore(store).get(key);
      r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error);
    });
    try {
      const book = await get("book", "current");
      const flat = (nodes) => nodes.flatMap((n) => [n, ...flat(n.children ?? [])]);
      const out = [];
      for (const node of flat(book.documents)) {
        if (!node.source) continue;
        const asset = await get("assets", node.source.assetId);
        const bitmap = await createImageBitmap(asset.blob);
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const x = c.getContext("2d");
        x.drawImage(bitmap, 0, 0);
        const [r, g, b] = x.getImageData(bitmap.width >> 1, bitmap.height >> 1, 1, 1).data;
        out.push({ name: node.name, archetype: node.archetypeId ?? null, declared: [node.source.width, node.source.height],
                   stored: [bitmap.width, bitmap.height], mime: asset.mime, colour: r > 150 && b < 80 ? "red" : b > 150 && r < 80 ? "blue" : "other" });
      }
      db.close();
      done(out);
    } catch (e) { db.close(); done({ failed: String(e) }); }
  };`;

describe("import dialog", () => {
  let app;
  let files;
  before(async () => {
    files = makePdfs();
    app = await startApp();
    await app.command("POST", "/timeouts", { script: 60000 });
  });
  after(async () => {
    await app?.quit();
    if (files) rmSync(files.dir, { recursive: true, force: true });
  });

  test("opens from the editor's hint and reads a plain PDF in the import's PDF reader", async () => {
    await app.click(await app.findElement(".editor-hints .ribbon-link"));
    await app.findElement("dialog.import-dialog[open]");
    assert.equal(await text(app, ".import-dialog__status"), "0 pages, 0 tasks");

    await clickButton(app, ".import-dialog__source", "Add images / PDF…");
    await answerFileDialog(app, "Open", files.plain);
    await app.findElement("dialog.pdf-dialog[open]");
    assert.equal(await text(app, ".pdf-dialog .print-dialog__title"), "Import pages from exercises.pdf");
    await app.waitFor(THUMBS_DRAWN(3));

    // pdf.js's parser, which the reader loads, comes from the app's own origin, served as JavaScript.
    const worker = await app.executeAsync(`const done = arguments[0];
      (async () => {
        const imp = await window.__quilletImport();
        const url = new URL(imp.PDF_WORKER_URL, location.href).href;
        const r = await fetch(url);
        return { url, type: r.headers.get("content-type"), status: r.status };
      })().then(done, (e) => done({ failed: String(e) }));`);
    assert.match(worker.url, /^quillet:\/\/localhost\/assets\/pdf\.worker[^/]*\.mjs$/);
    assert.equal(worker.status, 200);
    assert.match(worker.type, /^text\/javascript/);

    // Cancelling the pages dialog imports nothing.
    await clickButton(app, ".pdf-dialog button", "Cancel");
    await app.waitFor("return !document.querySelector('.pdf-dialog')");
    assert.equal(await text(app, ".import-dialog__status"), "0 pages, 0 tasks");
  });

  test("an encrypted PDF asks for its password: cancel opens nothing, a wrong one asks again", async () => {
    await clickButton(app, ".import-dialog__source", "Add images / PDF…");
    await answerFileDialog(app, "Open", files.locked);
    await app.findElement(".pdf-password input[type=password]");
    assert.equal(await text(app, ".pdf-password .print-dialog__label"), "PDF password:");
    await clickButton(app, ".pdf-password button", "Cancel");
    await app.waitFor("return !document.querySelector('.pdf-password')");
    assert.equal(await app.execute("return !!document.querySelector('.pdf-dialog')"), false);
    // Nothing hangs: the sources are usable again.
    await app.waitFor("return [...document.querySelectorAll('.import-dialog__source')].every((b) => !b.disabled)");

    await clickButton(app, ".import-dialog__source", "Add images / PDF…");
    await answerFileDialog(app, "Open", files.locked);
    await app.sendKeys(await app.findElement(".pdf-password input[type=password]"), `not it${ENTER}`);
    await app.waitFor("return document.querySelector('.pdf-password .print-dialog__label')?.textContent === 'Wrong password. PDF password:'");
    await app.sendKeys(await app.findElement(".pdf-password input[type=password]"), `${PASSWORD}${ENTER}`);
    await app.findElement("dialog.pdf-dialog[open]");
    await app.waitFor(THUMBS_DRAWN(3));
    await clickButton(app, ".pdf-dialog button", "Import 3 pages");
    await app.waitFor("return !document.querySelector('.pdf-dialog') && document.querySelectorAll('.import-pages__item').length === 3", { timeout: 30000 });
    assert.deepEqual(await texts(app, ".import-pages__name"), ["exercises – p. 1", "exercises – p. 2", "exercises – p. 3"]);
    assert.equal(await app.execute("return document.querySelector('.import-canvas__overlay').getAttribute('viewBox')"), "0 0 1000 1400");
    await app.waitFor(`return document.querySelector(".import-dialog .sr-announce")?.textContent === "3 page(s) imported from PDF"`);
  });

  test("the PDF reader draws text in the PDF's own fonts as poppler does, pages and thumbnails alike", async () => {
    const textPdf = join(app.tempDir, "text.pdf");
    await writeTextPdf(textPdf);
    execFileSync("pdftoppm", ["-r", "72", "-gray", textPdf, join(app.tempDir, "poppler")]);
    const drawn = await app.executeAsync(
      `const [file, done] = arguments;
      (async () => {
        const imp = await window.__quilletImport();
        const fw = await window.__quilletFramework();
        const pdf = await imp.openPdfDocument(await fw.fs.readFile(file), "text.pdf", async () => null);
        const out = [];
        for (let page = 1; page <= pdf.pageCount; page++) {
          const rendered = await imp.renderPdfPage(pdf.doc, page, 72);
          const bitmap = await pdf.doc.thumbnail(page);
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          canvas.getContext("2d").drawImage(bitmap, 0, 0);
          const thumb = canvas.getContext("2d").getImageData(0, 0, bitmap.width, bitmap.height);
          out.push({
            page: { width: rendered.image.width, height: rendered.image.height, grey: Array.from(rendered.image.pixels.filter((_, i) => i % 4 === 0)) },
            thumb: { width: thumb.width, height: thumb.height, grey: Array.from(thumb.data.filter((_, i) => i % 4 === 0)) },
          });
        }
        pdf.doc.close();
        return out;
      })().then(done, (e) => done({ failed: String(e) }));`,
      textPdf,
    );
    assert.equal(drawn.length, 2);
    drawn.forEach((page, i) => {
      const poppler = readPgm(join(app.tempDir, `poppler-${i + 1}.pgm`));
      assert.deepEqual([page.page.width, page.page.height], [poppler.width, poppler.height]);
      // Cell by cell the ink lies where poppler puts it: the text is drawn, in its own font.
      const cells = (image, side) => inkCells(image, side, Math.floor(poppler.width / 12), Math.floor(poppler.height / 12));
      const expected = cells(poppler, 12);
      assert.ok(correlation(cells(page.page, 12), expected) > 0.95, `page ${i + 1} at 72 dpi`);
      assert.ok(correlation(cells(page.thumb, 4), expected) > 0.9, `thumbnail of page ${i + 1}`);
    });
  });

  test("rectangles drawn with the mouse become documents with their crops as source images", async () => {
    await drawOnPage(app, [100, 100], [500, 400]);
    await drawOnPage(app, [900, 1200], [200, 700]);
    await app.waitFor("return document.querySelectorAll('.import-tasks__item').length === 2");
    assert.deepEqual(await texts(app, ".import-tasks__name"), ["Task 1", "Task 2"]);

    // Page 2 goes; page 3 gets one task with an archetype.
    await app.click(await app.findElement('[aria-label="Remove page exercises – p. 2"]'));
    await app.click(await app.findElement(".import-pages__item:nth-child(2)"));
    await app.waitFor("return document.querySelector('.import-pages__item--selected .import-pages__name')?.textContent === 'exercises – p. 3'");
    await drawOnPage(app, [150, 150], [450, 350]);
    await app.waitFor("return document.querySelectorAll('.import-tasks__item').length === 1");
    await app.execute(`const s = document.querySelector(".import-tasks__archetype");
      s.value = "plain-text"; s.dispatchEvent(new Event("change", { bubbles: true }));`);
    assert.equal(await text(app, ".import-dialog__status"), "2 pages, 3 tasks");

    const rects = await app.executeAsync(`const done = arguments[0];
      window.__quilletImport().then((imp) => done(imp.importSession.pages.value.flatMap((p) => p.tasks.map((t) => t.rect))));`);
    // Each rectangle is where it was drawn, give or take a screen pixel at the fitted scale.
    const near = (rect, expected) => rect.every((v, i) => Math.abs(v - expected[i]) <= 4);
    assert.ok(near(rects[0], [100, 100, 400, 300]), `first ${rects[0]}`);
    assert.ok(near(rects[1], [200, 700, 700, 500]), `second ${rects[1]}`);
    assert.ok(near(rects[2], [150, 150, 300, 200]), `third ${rects[2]}`);

    const before = await app.execute("return document.querySelectorAll('.doc-tree__row').length");
    await clickButton(app, ".import-dialog__bar button", "Create documents ▸");
    await answerMessageBox(app, "Create documents");
    await app.waitFor("return !document.querySelector('dialog.import-dialog')", { timeout: 30000 });
    await app.waitFor(`return document.querySelector(".braille-editor > .sr-announce")?.textContent === "Created 3 documents from 2 pages"`);
    await app.waitFor(`return document.querySelectorAll('.doc-tree__row').length === ${before + 3}`);

    const stored = await pollUntil(async () => {
      const images = await app.executeAsync(STORED_IMAGES);
      return Array.isArray(images) && images.length === 3 && images;
    }, "three stored source images");
    assert.deepEqual(
      stored.map(({ name, archetype, colour }) => ({ name, archetype, colour })),
      [
        { name: "Task 1", archetype: null, colour: "red" },
        { name: "Task 2", archetype: null, colour: "blue" },
        { name: "Task 1", archetype: "plain-text", colour: "red" },
      ],
    );
    stored.forEach((image, i) => {
      assert.deepEqual(image.stored, [rects[i][2], rects[i][3]], `${image.name}: stored size`);
      assert.deepEqual(image.declared, image.stored);
    });
    // Up to 1.2 megapixels a crop is lossless.
    assert.deepEqual(stored.map((s) => s.mime), ["image/png", "image/png", "image/png"]);
  });

  test("a PNG dropped on the editor opens the dialog with it", async () => {
    const bytes = [...readFileSync(files.png)];
    await app.execute(`const bytes = arguments[0];
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], "photo.png", { type: "image/png" }));
      const area = document.querySelector(".editor-area");
      area.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: transfer }));
      area.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));`, bytes);
    await app.findElement("dialog.import-dialog[open]");
    await app.waitFor("return document.querySelectorAll('.import-pages__item').length === 1");
    assert.deepEqual(await texts(app, ".import-pages__name"), ["photo"]);
    assert.equal(await app.execute("return document.querySelector('.import-canvas__overlay').getAttribute('viewBox')"), "0 0 640 480");

    // Escape asks before discarding the page; Return keeps it, the OK button discards it.
    await app.sendKeys(await app.findElement(".import-pages"), "\uE00C");
    await answerMessageBox(app, "Import pages");
    assert.deepEqual(await texts(app, ".import-pages__name"), ["photo"]);
    await app.sendKeys(await app.findElement(".import-pages"), "\uE00C");
    await answerMessageBox(app, "Import pages", "alt+o");
    await app.waitFor("return !document.querySelector('dialog.import-dialog')");
  });
});
