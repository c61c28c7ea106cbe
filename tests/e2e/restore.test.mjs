// Restarting the real application over its own autosave: a book changed after
// it was saved comes back unsaved and tied to its file, Save writes that file
// again without asking, and corrupt autosave records still give back every
// intact document.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import { answerFileDialog, appWindows, pollUntil, startApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const CTRL = "\uE009";
const RELEASE = "\uE000";
const ctrl = (key) => `${CTRL}${key}${RELEASE}`;
const TITLE_SUFFIX = " \u2013 Quillet";

const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value);`;
const rowsAre = (app, expected) =>
  app.waitFor(`${ROWS.replace("return ", "const r = ")}; return JSON.stringify(r) === ${JSON.stringify(JSON.stringify(expected))};`);
const titleIs = (app, title) => app.waitFor(`return document.title === ${JSON.stringify(title)}`);
const liveRegionSays = (app, text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);

async function typeKeys(app, text) {
  const el = await app.execute(`return document.activeElement`);
  await app.sendKeys(Object.values(el)[0], text);
}

/** Runs `body` (a function body given `db` and `done`) over the app's own autosave database. */
const withAutosave = (app, body, ...args) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = [...arguments].slice(0, -1);
     const open = indexedDB.open("quillet");
     open.onerror = () => done({ failed: String(open.error) });
     open.onsuccess = () => {
       const db = open.result;
       const finish = (value) => { db.close(); done(value); };
       try { (${body})(db, finish, ...args); } catch (e) { finish({ failed: String(e) }); }
     };`,
    ...args,
  );

/** True once the stored rows of some document hold the text. */
const autosaveHasRow = (app, text) =>
  withAutosave(
    app,
    `(db, finish, text) => {
       const all = db.transaction("documents").objectStore("documents").getAll();
       all.onsuccess = () => finish(all.result.some((d) => d.items.some((r) => r.data === text)));
       all.onerror = () => finish(false);
     }`,
    text,
  );

const bookJsonOf = (path) =>
  execFileSync("python3", ["-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read('book.json').decode())", path], {
    encoding: "utf8",
  });

describe("restart", () => {
  it("a book changed after saving comes back unsaved, tied to its file, and saves to it without a dialog", async () => {
    // Outside the app's temporary folder, so only a dialog may grant the path.
    const dir = mkdtempSync(join(tmpdir(), "quillet-e2e-restore-"));
    const path = join(dir, "cviceni.qlt");
    let app = await startApp();
    try {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, `Jedna${ENTER}`);
      await typeKeys(app, ctrl("s"));
      await answerFileDialog(app, "Save", path);
      await liveRegionSays(app, "Saved: cviceni.qlt");
      await titleIs(app, `Untitled${TITLE_SUFFIX}`);

      // One more row after saving, in the autosave only.
      await typeKeys(app, `Dva${ENTER}`);
      await rowsAre(app, ["Jedna", "Dva"]);
      await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
      await pollUntil(() => autosaveHasRow(app, "Dva"), "the row in the autosave");

      app = await app.restart();
      await rowsAre(app, ["Jedna", "Dva"]);
      await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
      await pollUntil(async () => (await app.invoke("plugin:window|title")).ok === `Untitled*${TITLE_SUFFIX}`, "the native title");

      // Open asks before discarding the unsaved row; Cancel keeps it.
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, ctrl("o"));
      const question = await pollUntil(() => appWindows(app, "^Unsaved changes$", { visibleOnly: true })[0], "the discard question");
      execFileSync("xdotool", ["windowfocus", "--sync", question]);
      execFileSync("xdotool", ["key", "Escape"]);
      await pollUntil(() => appWindows(app, "^Unsaved changes$", { visibleOnly: true }).length === 0, "the question to close");
      assert.equal(appWindows(app, "^Open$", { visibleOnly: true }).length, 0, "no Open dialog after Cancel");
      await rowsAre(app, ["Jedna", "Dva"]);

      // Save writes the same file at once: the host remembers that the user picked it.
      await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
      await typeKeys(app, ctrl("s"));
      await liveRegionSays(app, "Saved: cviceni.qlt");
      assert.equal(appWindows(app, "^Save$").length, 0, "no Save dialog");
      await titleIs(app, `Untitled${TITLE_SUFFIX}`);
      assert.match(bookJsonOf(path), /"data": "Dva"/);

      // A path the host no longer remembers is written only once the user picks it
      // again: the dialog proposes exactly that file, and from then on Save needs none.
      await app.execute(`document.querySelector(".sr-announce").textContent = ""`);
      await app.execute(`document.querySelector(".editor-row--trailing [data-content-cell] textarea").focus()`);
      await typeKeys(app, `Tri${ENTER}`);
      await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
      await pollUntil(() => autosaveHasRow(app, "Tri"), "the new row in the autosave");
      await app.quit({ keepDirs: true });
      rmSync(join(app.dirs.data, "quillet", "picked-files"));
      app = await startApp({ dirs: app.dirs });
      await rowsAre(app, ["Jedna", "Dva", "Tri"]);
      await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
      await typeKeys(app, ctrl("s"));
      await answerFileDialog(app, "Save", null);
      await liveRegionSays(app, "Saved: cviceni.qlt");
      assert.match(bookJsonOf(path), /"data": "Tri"/);

      await app.execute(`document.querySelector(".sr-announce").textContent = ""`);
      await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
      await typeKeys(app, `${ENTER}!`);
      await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
      await typeKeys(app, ctrl("s"));
      await liveRegionSays(app, "Saved: cviceni.qlt");
      assert.equal(appWindows(app, "^Save$").length, 0, "no Save dialog");
      await titleIs(app, `Untitled${TITLE_SUFFIX}`);
      assert.match(bookJsonOf(path), /"data": "Jedna!"/);
    } finally {
      await app.quit();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("the app's own data stays out of the page's reach, even when picked in a dialog", async () => {
    const app = await startApp();
    try {
      const list = join(app.dirs.data, "quillet", "picked-files");
      const planted = join(app.dirs.data, "quillet", "planted.qlt");
      const book = join(app.dirs.root, "book.qlt");
      // A pick elsewhere first, so the list exists and names something.
      for (const path of [book, planted]) {
        await app.execute(
          `window.__picked = undefined;
           window.__QUILLET_IPC__.post({ cmd: "plugin:dialog|save", args: { title: "Save" } }).then((r) => (window.__picked = r));`,
        );
        await answerFileDialog(app, "Save", path);
        assert.deepEqual(await app.waitFor(`return window.__picked`), { ok: path });
      }
      await pollUntil(() => existsSync(list), "the remembered picks");
      const remembered = readFileSync(list, "utf8");
      for (const path of [planted, list, join(app.dirs.data, "quillet", "localstorage", "x"), join(app.dirs.cache, "quillet", "x")]) {
        assert.deepEqual(await app.invoke("plugin:fs|write_file", { path, data: { __bytes: [1] } }), { error: `forbidden path: ${path}` });
        assert.deepEqual(await app.invoke("plugin:fs|read_file", { path }), { error: `forbidden path: ${path}` });
      }
      assert.deepEqual(await app.invoke("plugin:fs|write_file", { path: book, data: { __bytes: [1] } }), { ok: null });
      assert.equal(readFileSync(list, "utf8"), remembered);
      assert.ok(remembered.includes(JSON.stringify(book)) && !remembered.includes("planted"), remembered);
      assert.equal(existsSync(planted), false);
      assert.equal(statSync(list).mode & 0o777, 0o600);
    } finally {
      await app.quit();
    }
  });

  it("a document tree that lists a node among its own children still restores every document", async () => {
    let app = await startApp();
    try {
      // Let the first start store its fresh book, then replace the records as a corrupt autosave would leave them.
      await pollUntil(() => withAutosave(app, `(db, finish) => {
        const get = db.transaction("book").objectStore("book").get("current");
        get.onsuccess = () => finish(!!get.result);
        get.onerror = () => finish(false);
      }`), "the first autosave");
      const written = await withAutosave(
        app,
        `(db, finish) => {
           const tx = db.transaction(["book", "documents"], "readwrite");
           const one = { id: "doc-1", name: "Cyklus", children: [] };
           one.children.push(one);
           tx.objectStore("book").put({
             format: "Quillet", version: "1.0", name: "Sbirka", author: "",
             layout: { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 },
             documents: [one, { id: "doc-2", name: "Druhy", children: [] }], activeDocId: "doc-1",
           }, "current");
           const docs = tx.objectStore("documents");
           docs.clear();
           docs.put({ id: "doc-1", items: [{ type: "text", data: "Prvni radek" }] });
           docs.put({ id: "doc-2", items: [{ type: "text", data: "Druhy radek" }] });
           docs.put({ id: "doc-3", items: [{ type: "text", data: "Ztraceny radek" }] });
           tx.oncomplete = () => finish("ok");
           tx.onerror = () => finish(String(tx.error));
         }`,
      );
      assert.equal(written, "ok");

      app = await app.restart();
      await titleIs(app, `Sbirka${TITLE_SUFFIX}`);
      await rowsAre(app, ["Prvni radek"]);
      await app.waitFor(
        `return JSON.stringify([...document.querySelectorAll(".doc-tree__name")].map((n) => n.textContent)) === ${JSON.stringify(
          JSON.stringify(["Cyklus", "Druhy", "Document 3"]),
        )}`,
      );
    } finally {
      await app.quit();
    }
  });
});
