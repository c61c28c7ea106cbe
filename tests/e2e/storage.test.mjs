// Website data lives under XDG_DATA_HOME and survives a restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./lib/app.mjs";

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
