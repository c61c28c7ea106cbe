// What an attacking page or a planted link must not reach, in the real application.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pollUntil, startApp } from "./lib/app.mjs";

describe("hardening", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test("links in the temporary folder do not lead file commands out of it", async () => {
    const outside = join(app.dirs.root, "outside");
    mkdirSync(outside);
    writeFileSync(join(outside, "secret.txt"), "secret");
    symlinkSync(join(outside, "secret.txt"), join(app.tempDir, "link-file"));
    symlinkSync(outside, join(app.tempDir, "link-dir"));
    for (const path of [`${app.tempDir}/link-file`, `${app.tempDir}/link-dir/secret.txt`])
      assert.deepEqual(await app.invoke("plugin:fs|read_file", { path }), { error: `forbidden path: ${path}` });
    const planted = `${app.tempDir}/link-dir/planted.txt`;
    assert.deepEqual(await app.invoke("plugin:fs|write_file", { path: planted, data: { __bytes: [1] } }), {
      error: `forbidden path: ${planted}`,
    });
    assert.equal(existsSync(join(outside, "planted.txt")), false);
  });

  test("the app's page does not load in a frame of its own", async () => {
    await app.execute(`const frame = document.createElement("iframe");
      frame.id = "own-frame";
      frame.src = "/index.html";
      document.body.append(frame);`);
    await pollUntil(() => /frame refused/.test(app.log()), "the host to refuse the frame");
    const booted = await app.execute(`const frame = document.getElementById("own-frame");
      let doc = null;
      try { doc = frame.contentDocument; } catch {}
      frame.remove();
      return (doc?.querySelector("#app")?.childElementCount ?? 0) > 0;`);
    assert.equal(booted, false);
  });

  test("the front-end does not start when it is not the top window", async () => {
    // A blank frame shares the page's origin without any navigation the host
    // could refuse; the front-end's own module, loaded into it, must stop.
    const outcome = await app.executeAsync(`const done = arguments[0];
      const main = document.querySelector('script[type="module"]').src;
      const frame = document.createElement("iframe");
      document.body.append(frame);
      const win = frame.contentWindow;
      const errors = [];
      win.addEventListener("error", (e) => errors.push(String(e.message)));
      const script = frame.contentDocument.createElement("script");
      script.type = "module";
      script.src = main;
      frame.contentDocument.body.innerHTML = '<div id="app"></div>';
      frame.contentDocument.head.append(script);
      const end = Date.now() + 15000;
      const poll = () => {
        const booted = frame.contentDocument.querySelector("#app").childElementCount > 0;
        if (booted || errors.length > 0 || Date.now() > end) {
          frame.remove();
          return done({ booted, errors });
        }
        setTimeout(poll, 50);
      };
      poll();`);
    assert.equal(outcome.booted, false);
    assert.match(outcome.errors.join("\n"), /top window/);
  });

  test("page script cannot observe the invoke key", async () => {
    const seen = await app.executeAsync(`const done = arguments[0];
      // Every value reachable from an object, read without running its getters.
      const texts = (value, depth = 0, out = []) => {
        if (typeof value === "string") out.push(value);
        if (value === null || typeof value !== "object" || depth > 3) return out;
        for (const d of Object.values(Object.getOwnPropertyDescriptors(value))) if ("value" in d) texts(d.value, depth + 1, out);
        return out;
      };
      const seen = [];
      // Members fetch and the bridge may look up, and what a message or header
      // object might be probed for.
      const names = ["body", "cache", "credentials", "duplex", "headers", "integrity", "keepalive", "method", "mode",
        "priority", "redirect", "referrer", "referrerPolicy", "signal", "window", "key", "cmd", "args", "top", "toJSON",
        "Quillet-Invoke-Key", Symbol.iterator, Symbol.toPrimitive];
      for (const name of names) {
        Object.defineProperty(Object.prototype, name, { configurable: true,
          get() { seen.push(...texts(this)); return undefined; },
          set(v) { seen.push(...texts(this), ...texts(v)); } });
      }
      const ipc = window.__QUILLET_IPC__;
      const message = { cmd: "plugin:path|resolve_directory", args: { directory: "temp" } };
      const bytes = { cmd: "plugin:fs|write_file", args: { path: "${app.tempDir}/probe.bin", data: new Uint8Array([1, 2]) } };
      Promise.allSettled([ipc.post(message), ipc.send(message), ipc.send(bytes)]).then((results) => {
        for (const name of names) delete Object.prototype[name];
        done({ keys: seen.filter((t) => /[0-9a-f]{64}/.test(t)).length, answers: results.map((r) => r.status) });
      });`);
    assert.deepEqual(seen, { keys: 0, answers: ["fulfilled", "fulfilled", "fulfilled"] });
  });
});
