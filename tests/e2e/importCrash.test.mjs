// "Create documents" across a crash, in the real application: the app and its
// web view processes are killed (SIGKILL) at moments the test sees, and after a
// restart with the same data either every document exists and no page waits,
// or no document does and every page waits in the import again.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { answerFileDialog, appWindows, descendantsOf, pollUntil, repoRoot, startApp } from "./lib/app.mjs";

const PAGES = 40;

async function writePdf(file) {
  const webRequire = createRequire(join(repoRoot, "web/package.json"));
  const { PDFDocument, rgb } = webRequire("pdf-lib");
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(webRequire("@pdf-lib/fontkit"));
  const font = await pdf.embedFont(readFileSync("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"), { subset: true });
  for (let n = 1; n <= PAGES; n++) {
    const page = pdf.addPage([595, 842]);
    page.drawText(`Cvičení ${n}`, { x: 56, y: 760, size: 40, font });
    for (let line = 0; line < 16; line++) page.drawText("Příliš žluťoučký kůň úpěl ďábelské ódy.", { x: 56, y: 700 - line * 30, size: 18, font });
    page.drawRectangle({ x: 56, y: 120, width: 60 + n * 10, height: 20, color: rgb(0.1, 0.3, 0.8) });
  }
  writeFileSync(file, await pdf.save());
}

/** Kills the app and every process it started, as a crash or `kill -9` would. */
function killApp(app) {
  const pids = descendantsOf(app.driver.pid);
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // gone already
    }
  }
}

async function clickButton(app, css, label) {
  await app.waitFor(`return [...document.querySelectorAll(${JSON.stringify(css)})].some((b) => b.textContent === ${JSON.stringify(label)} && !b.disabled)`, {
    timeout: 60000,
  });
  await app.execute(
    `[...document.querySelectorAll(${JSON.stringify(css)})].find((b) => b.textContent === ${JSON.stringify(label)}).setAttribute("data-e2e", "target")`,
  );
  const element = await app.findElement('[data-e2e="target"]');
  await app.execute('document.querySelector("[data-e2e=target]").removeAttribute("data-e2e")');
  await app.click(element);
}

/** Accepts the native message box of that title. */
async function answerMessageBox(app, title) {
  const id = await pollUntil(() => appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the ${title} message box`, 30000);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
  await pollUntil(() => !appWindows(app, `^${title}$`, { visibleOnly: true })[0], `the ${title} message box to close`);
}

/** What the autosave holds: the stored book's document names and whether import pages wait. */
const stored = (app) =>
  app.executeAsync(`const done = arguments[0];
    const open = indexedDB.open("quillet");
    open.onerror = () => done({ failed: String(open.error) });
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(["book", "pending"]);
      const book = tx.objectStore("book").get("current");
      const waiting = tx.objectStore("pending").get("import");
      tx.oncomplete = () => {
        db.close();
        done({ documents: (book.result?.documents ?? []).map((d) => d.name), waiting: waiting.result?.pages?.length ?? 0 });
      };
      tx.onerror = () => { db.close(); done({ failed: String(tx.error) }); };
    };`);

/** The import session's page count and busy text, as the page has them. */
const session = (app) =>
  app.executeAsync(`const done = arguments[0];
    window.__quilletImport().then((imp) => done({
      open: imp.importSession.open.value,
      pages: imp.importSession.pages.value.length,
      busy: imp.importSession.busy.value,
    }));`);

describe("a crash while creating documents", () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.command("POST", "/timeouts", { script: 60000 });
  });
  after(async () => {
    await app?.quit();
  });

  test("leaves no document and every page waiting, or every document and no page", async () => {
    const file = join(app.tempDir, "cviceni.pdf");
    await writePdf(file);
    await app.waitFor("return !!document.querySelector('.editor-hints .ribbon-link')");
    await app.click(await app.findElement(".editor-hints .ribbon-link"));
    await app.findElement("dialog.import-dialog[open]");
    await clickButton(app, ".import-dialog__source", "Add images / PDF…");
    await answerFileDialog(app, "Open", file);
    await clickButton(app, ".pdf-dialog button", `Import ${PAGES} pages`);
    await app.waitFor(`return document.querySelector(".import-dialog__status")?.textContent === "${PAGES} pages, 0 tasks"`, { timeout: 180000 });
    await pollUntil(async () => (await stored(app)).documents?.length === 1, "the fresh book in the autosave");

    // Killed while the documents are being made: the first pages have left the dialog, none is stored yet.
    await clickButton(app, ".import-dialog__bar button", "Create documents ▸");
    await answerMessageBox(app, "Create documents");
    await pollUntil(async () => {
      const now = await session(app);
      return now.busy === "Creating documents…" && now.pages < PAGES;
    }, "the first documents made", 60000);
    killApp(app);

    await app.quit({ keepDirs: true });
    app = await startApp({ dirs: app.dirs });
    await app.command("POST", "/timeouts", { script: 60000 });
    // No document was made, every page waits in the import again, and the user is told.
    await answerMessageBox(app, "Import pages");
    assert.equal(
      await app.execute(`return document.querySelector(".braille-editor > .sr-announce")?.textContent`),
      `Creating documents did not finish, so no documents were created. ${PAGES} pages are waiting in the import again.`,
    );
    assert.deepEqual(await session(app), { open: true, pages: PAGES, busy: null });
    assert.deepEqual(await stored(app), { documents: ["Document 1"], waiting: PAGES });
    await app.waitFor(`return document.querySelector(".import-dialog__status")?.textContent === "${PAGES} pages, 0 tasks"`);

    // Killed as soon as the autosave holds any new document: it holds all of them, and no page waits.
    await clickButton(app, ".import-dialog__bar button", "Create documents ▸");
    await answerMessageBox(app, "Create documents");
    const first = await pollUntil(async () => {
      const now = await stored(app);
      return now.documents?.length > 1 && now;
    }, "the documents in the autosave", 120000);
    killApp(app);
    assert.equal(first.documents.length, PAGES + 1, "every document stored in one write");
    assert.equal(first.waiting, 0, "the waiting pages gone in that write");

    await app.quit({ keepDirs: true });
    app = await startApp({ dirs: app.dirs });
    await app.waitFor(`return document.querySelectorAll(".doc-tree__row").length === ${PAGES + 1}`, { timeout: 30000 });
    const after = await stored(app);
    assert.deepEqual(after.documents, ["Document 1", ...Array.from({ length: PAGES }, (_, i) => `cviceni – p. ${i + 1}`)]);
    assert.equal(after.waiting, 0);
    assert.deepEqual(await session(app), { open: false, pages: 0, busy: null });
    assert.equal(appWindows(app, "^Import pages$", { visibleOnly: true }).length, 0, "nothing to tell");
  });
});
