// Website data lives under XDG_DATA_HOME and survives a restart; when changes
// cannot be written there, the window says so until they can again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeDirs, startApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const statusBar = (app, text) => app.waitFor(`return document.querySelector(".save-status")?.textContent === ${JSON.stringify(text)}`);
const liveRegionSays = (app, text) => app.waitFor(`return document.querySelector(".braille-editor > .sr-announce")?.textContent === ${JSON.stringify(text)}`);

const openDb = `const open = () => new Promise((res, rej) => {
  const req = indexedDB.open("quillet-e2e", 1);
  req.onupgradeneeded = () => req.result.createObjectStore("kv");
  req.onsuccess = () => res(req.result);
  req.onerror = () => rej(req.error);
});`;

test("IndexedDB and local storage persist across a restart", async () => {
  let app = await startApp();
  try {
    const stamp = `value-${Date.now()}`;
    const stored = await app.executeAsync(`const [stamp, done] = arguments; ${openDb}
      localStorage.setItem("braille-e2e", stamp);
      open().then((db) => {
        const tx = db.transaction("kv", "readwrite");
        tx.objectStore("kv").put(stamp, "book");
        tx.oncomplete = () => { db.close(); done("ok"); };
        tx.onerror = () => done(String(tx.error));
      }, (e) => done(String(e)));`, stamp);
    assert.equal(stored, "ok");

    app = await app.restart();
    assert.ok(existsSync(join(app.dirs.data, "quillet")), "website data under $XDG_DATA_HOME/quillet");
    const back = await app.executeAsync(`const done = arguments[0]; ${openDb}
      open().then((db) => {
        const req = db.transaction("kv").objectStore("kv").get("book");
        req.onsuccess = () => done({ idb: req.result, ls: localStorage.getItem("braille-e2e") });
        req.onerror = () => done({ failed: String(req.error) });
      }, (e) => done({ failed: String(e) }));`);
    assert.deepEqual(back, { idb: stamp, ls: stamp });
  } finally {
    await app.quit();
  }
});

test("changes the autosave cannot write are shown under the ribbon, tried again, and kept across a restart", async () => {
  let app = await startApp();
  try {
    await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
    // The disk is full: every write of the page's database fails until told otherwise.
    await app.execute(`window.__e2eDiskFull = true;
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        if (mode === "readwrite" && window.__e2eDiskFull) throw new DOMException("The disk is full", "QuotaExceededError");
        return transaction.call(this, stores, mode, ...rest);
      };`);
    const focused = Object.values(await app.execute(`return document.activeElement`))[0];
    await app.sendKeys(focused, `Jedna${ENTER}`);
    const notSaved = "Changes are not being saved automatically: The disk is full";
    await statusBar(app, notSaved);
    await liveRegionSays(app, notSaved);

    await app.execute(`window.__e2eDiskFull = false`);
    const savedAgain = "Changes are being saved automatically again.";
    await statusBar(app, savedAgain);
    await liveRegionSays(app, savedAgain);

    app = await app.restart();
    await app.waitFor(
      `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value).join() === "Jedna"`,
    );
    assert.equal(await app.execute(`return document.querySelector(".save-status")`), null);
  } finally {
    await app.quit();
  }
});

test("a data folder that cannot be created is said at start", async () => {
  const dirs = makeDirs();
  // Nothing can be made below a file.
  const blocker = join(dirs.root, "blocker");
  writeFileSync(blocker, "");
  dirs.data = join(blocker, "data");
  const app = await startApp({ dirs });
  try {
    const said = `Changes are not being saved automatically: the data folder could not be created (${join(dirs.data, "quillet")} \u2014 Not a directory (os error 20))`;
    await statusBar(app, said);
    await liveRegionSays(app, said);
    // A change is tried, and fails, and the bar still says why.
    await app.execute(`window.__e2eFailedOpens = 0;
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (...args) {
        const request = open.apply(this, args);
        request.addEventListener("error", () => window.__e2eFailedOpens++);
        return request;
      };`);
    await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
    const focused = Object.values(await app.execute(`return document.activeElement`))[0];
    await app.sendKeys(focused, `Jedna${ENTER}`);
    await app.waitFor(`return window.__e2eFailedOpens > 0`);
    await statusBar(app, said);
  } finally {
    await app.quit();
  }
});
