// Native dialogs, answered by key presses on the virtual display.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./lib/app.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.quit();
});

// Starts a command whose answer arrives after the dialog closes.
async function begin(cmd, args) {
  await app.execute(`const [cmd, args] = arguments;
    window.__dialog = undefined;
    window.__QUILLET_IPC__.post({ cmd, args }).then((r) => (window.__dialog = r), (e) => (window.__dialog = { rejected: String(e) }));`,
    cmd, args);
}

// Looked up by the app's process: other tests' apps may share the display.
function appPid() {
  return execFileSync("pgrep", ["-P", String(app.driver.pid), "-x", "quillet"]).toString().trim().split("\n")[0];
}

async function windowNamed(name) {
  const end = Date.now() + 15000;
  for (;;) {
    try {
      const ids = execFileSync("xdotool", ["search", "--all", "--onlyvisible", "--pid", appPid(), "--name", `^${name}$`])
        .toString().trim().split("\n");
      if (ids[0]) return ids[0];
    } catch {
      // not there yet
    }
    if (Date.now() > end) throw new Error(`no window named ${name}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function press(title, ...keys) {
  const id = await windowNamed(title);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  for (const key of keys) execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  return app.waitFor("return window.__dialog !== undefined && window.__dialog", { timeout: 10000 });
}

test("message answers Ok and Cancel, and Cancel when closed by Escape", async () => {
  await begin("plugin:dialog|message", { message: "Discard changes?", title: "Confirm one", buttons: "OkCancel" });
  assert.deepEqual(await press("Confirm one", "Return"), { ok: "Ok" });
  await begin("plugin:dialog|message", { message: "Discard changes?", title: "Confirm two", buttons: "OkCancel" });
  assert.deepEqual(await press("Confirm two", "Escape"), { ok: "Cancel" });
});

test("a message with Cancel as its default answers Cancel to Return", async () => {
  await begin("plugin:dialog|message", { message: "Delete it?", title: "Confirm three", buttons: "OkCancel", cancelDefault: true });
  assert.deepEqual(await press("Confirm three", "Return"), { ok: "Cancel" });
  await begin("plugin:dialog|message", { message: "Delete it?", title: "Confirm four", buttons: "YesNo", cancelDefault: true });
  assert.deepEqual(await press("Confirm four", "Return"), { ok: "No" });
});

test("a path picked in the save dialog stays writable; its neighbours do not", async () => {
  const folder = join(app.dirs.root, "documents");
  mkdirSync(folder, { recursive: true });
  const chosen = join(folder, "book.qbk");
  await begin("plugin:dialog|save", {
    title: "Save the e2e book",
    defaultPath: chosen,
    filters: [{ name: "Books", extensions: ["qbk"] }],
  });
  assert.deepEqual(await press("Save the e2e book", "Return"), { ok: chosen });

  assert.deepEqual(await app.invoke("plugin:fs|write_file", { path: chosen, data: { __bytes: [1, 2, 3] } }), { ok: null });
  assert.deepEqual([...readFileSync(chosen)], [1, 2, 3]);
  assert.deepEqual(await app.invoke("plugin:fs|write_file", { path: chosen, data: { __bytes: [4] } }), { ok: null });
  assert.deepEqual([...readFileSync(chosen)], [4]);
  const neighbour = join(folder, "other.qbk");
  assert.deepEqual(await app.invoke("plugin:fs|write_file", { path: neighbour, data: { __bytes: [1] } }), {
    error: `forbidden path: ${neighbour}`,
  });
});

test("a file picked in the open dialog can be read", async () => {
  const folder = join(app.dirs.root, "images");
  mkdirSync(folder, { recursive: true });
  const picked = join(folder, "page.png");
  writeFileSync(picked, Buffer.from([9, 8, 7]));
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: picked }), { error: `forbidden path: ${picked}` });
  await begin("plugin:dialog|open", { title: "Open the e2e image", defaultPath: picked });
  // Type the path into the location entry, then accept.
  const id = await windowNamed("Open the e2e image");
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  execFileSync("xdotool", ["type", "--delay", "5", picked]);
  assert.deepEqual(await press("Open the e2e image", "Return"), { ok: picked });
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: picked }), { ok: { bytes: [9, 8, 7] } });
});
