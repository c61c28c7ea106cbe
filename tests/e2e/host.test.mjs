// The native host and its bridge, end to end.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, readFileSync, statSync } from "node:fs";
import { descendantsOf, processName, startApp } from "./lib/app.mjs";

describe("host", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test("the window is titled by the product and follows set_title", async () => {
    const first = await app.invoke("plugin:window|title");
    assert.match(first.ok, /Quillet/);
    assert.deepEqual(await app.invoke("plugin:window|set_title", { title: "Quillet — test" }), { ok: null });
    assert.deepEqual(await app.invoke("plugin:window|title"), { ok: "Quillet — test" });
  });

  test("the page and its assets come from the app origin", async () => {
    assert.match(await app.execute("return location.href"), /^quillet:\/\/localhost\//);
    const page = await app.executeAsync(`const done = arguments[0];
      fetch("/index.html").then(async (r) => done({ status: r.status, type: r.headers.get("content-type"),
        csp: r.headers.get("content-security-policy"), html: (await r.text()).slice(0, 200) }), (e) => done(String(e)));`);
    assert.equal(page.status, 200);
    assert.equal(page.type, "text/html");
    assert.match(page.csp, /script-src 'self'/);
    assert.match(page.html, /<html/i);

    const font = await app.executeAsync(`const done = arguments[0];
      fetch("/font/NotoSans-Regular.ttf").then(async (r) => done((await r.arrayBuffer()).byteLength), (e) => done(String(e)));`);
    assert.equal(font, statSync("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf").size);

    const fallback = await app.executeAsync(`const done = arguments[0];
      fetch("/no/such/route").then(async (r) => done(await r.text()), (e) => done(String(e)));`);
    assert.match(fallback, /<html/i);
  });

  test("the web view's languages follow the locale", async () => {
    const czech = await startApp({ env: { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" } });
    try {
      assert.equal(await czech.execute("return navigator.languages[0]"), "cs-CZ");
    } finally {
      await czech.quit();
    }
  });

  test("refused and unknown commands answer their texts", async () => {
    assert.deepEqual(await app.invoke("plugin:dialog|confirm", { message: "x" }), {
      error: "Command plugin:dialog|confirm not allowed by ACL",
    });
    assert.deepEqual(await app.invoke("plugin:shell|execute", {}), {
      error: "Command plugin:shell|execute not allowed by ACL",
    });
    assert.deepEqual(await app.invoke("no_such_command"), { error: "Command no_such_command not found" });
    assert.deepEqual(await app.invoke("print_lpt", { bytes: [1, 2] }), {
      error: "invalid args `port` for command `print_lpt`: command print_lpt missing required key port",
    });
  });

  test("a request without this start's key is refused", async () => {
    const answer = await app.executeAsync(`const done = arguments[0];
      window.webkit.messageHandlers.quillet.postMessage({ cmd: "plugin:path|resolve_directory",
        args: { directory: "temp" }, key: "0".repeat(64), top: true })
        .then((r) => done({ answered: r }), (e) => done({ rejected: String(e) }));`);
    assert.ok(answer.rejected, JSON.stringify(answer));
    assert.doesNotMatch(JSON.stringify(answer), /run\/quillet/);
  });

  test("bytes written in $TEMP read back unchanged", async () => {
    const result = await app.executeAsync(`const done = arguments[0];
      const ipc = window.__QUILLET_IPC__;
      const call = (cmd, args) => ipc.post({ cmd, args });
      (async () => {
        const temp = (await call("plugin:path|resolve_directory", { directory: "temp" })).ok;
        const path = (await call("plugin:path|join", { paths: [temp, "braille_ocr_1.png"] })).ok;
        const bytes = new Uint8Array(70000).map((_, i) => (i * 7) & 255);
        const written = await call("plugin:fs|write_file", { path, data: bytes });
        const read = await call("plugin:fs|read_file", { path });
        done({ temp, written, isBytes: read.ok instanceof Uint8Array,
               same: read.ok.length === bytes.length && read.ok.every((b, i) => b === bytes[i]) });
      })().catch((e) => done({ failed: String(e) }));`);
    assert.equal(result.temp, app.tempDir);
    assert.deepEqual(result.written, { ok: null });
    assert.equal(result.isBytes, true);
    assert.equal(result.same, true);
  });

  test("the byte channel carries whole files both ways and wants the key", async () => {
    const result = await app.executeAsync(`const [temp, done] = arguments;
      const ipc = window.__QUILLET_IPC__;
      (async () => {
        const path = temp + "/book.qbk";
        const bytes = new Uint8Array(3 * 1024 * 1024 + 5).map((_, i) => (i * 13) & 255);
        const written = await ipc.send({ cmd: "plugin:fs|write_file", args: { path, data: bytes } });
        const read = await ipc.send({ cmd: "plugin:fs|read_file", args: { path } });
        const forbidden = await ipc.send({ cmd: "plugin:fs|read_file", args: { path: "/etc/passwd" } });
        const keyless = await fetch("/__quillet_ipc/plugin%3Afs%7Cread_file", { method: "POST",
          headers: { "Quillet-Args": encodeURIComponent(JSON.stringify({ path })) } });
        done({ written, same: read.ok.length === bytes.length && read.ok.every((b, i) => b === bytes[i]),
               forbidden, keyless: { status: keyless.status, body: await keyless.json() } });
      })().catch((e) => done({ failed: String(e) }));`, app.tempDir);
    assert.deepEqual(result.written, { ok: null });
    assert.equal(result.same, true);
    assert.deepEqual(result.forbidden, { error: "forbidden path: /etc/passwd" });
    assert.deepEqual(result.keyless, { status: 403, body: { error: "request refused" } });
  });

  test("an empty file crosses both channels, as any other", async () => {
    const result = await app.executeAsync(`const [temp, done] = arguments;
      const ipc = window.__QUILLET_IPC__;
      (async () => {
        const path = temp + "/empty.brf";
        const empty = new Uint8Array(0);
        const sent = await ipc.send({ cmd: "plugin:fs|write_file", args: { path, data: empty } });
        const readSent = await ipc.send({ cmd: "plugin:fs|read_file", args: { path } });
        const posted = await ipc.post({ cmd: "plugin:fs|write_file", args: { path, data: empty } });
        const readPosted = await ipc.post({ cmd: "plugin:fs|read_file", args: { path } });
        done({ sent, posted, lengths: [readSent.ok?.length, readPosted.ok?.length],
               bytes: [readSent.ok instanceof Uint8Array, readPosted.ok instanceof Uint8Array] });
      })().catch((e) => done({ failed: String(e) }));`, app.tempDir);
    assert.deepEqual(result, { sent: { ok: null }, posted: { ok: null }, lengths: [0, 0], bytes: [true, true] });
  });

  test("the clipboard's text round-trips", async () => {
    const text = "⠁⠃ rows\nsecond line";
    assert.deepEqual(await app.invoke("plugin:clipboard-manager|write_text", { text }), { ok: null });
    assert.deepEqual(await app.invoke("plugin:clipboard-manager|read_text"), { ok: text });
  });

  test("the page shows its own script dialogs", async () => {
    await app.execute("setTimeout(() => { window.__confirmed = confirm('Discard the book?'); }, 0)");
    const end = Date.now() + 10000;
    let text;
    while (text === undefined) {
      try {
        text = await app.command("GET", "/alert/text");
      } catch (e) {
        if (Date.now() > end) throw e;
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    assert.equal(text, "Discard the book?");
    await app.command("POST", "/alert/accept", {});
    assert.equal(await app.waitFor("return window.__confirmed === true"), true);
  });

  test("the page cannot be navigated away from the app", async () => {
    await app.execute("window.__stay = 'here'");
    for (const url of ["https://example.com/", "http://example.org/"]) {
      const before = (app.log().match(/navigation refused/g) ?? []).length;
      await app.execute("location.href = arguments[0]", url);
      const end = Date.now() + 10000;
      while ((app.log().match(/navigation refused/g) ?? []).length === before) {
        if (Date.now() > end) throw new Error(`no refusal logged for ${url}`);
        await new Promise((r) => setTimeout(r, 50));
      }
      assert.equal(await app.execute("return window.__stay"), "here");
      assert.match(await app.execute("return location.href"), /^quillet:\/\/localhost\//);
    }
  });

  test("a path outside the scope is forbidden, also behind ..", async () => {
    for (const path of ["/etc/passwd", `${app.tempDir}/../../etc/passwd`]) {
      assert.deepEqual(await app.invoke("plugin:fs|read_file", { path }), { error: `forbidden path: ${path}` });
      assert.deepEqual(await app.invoke("plugin:fs|write_file", { path, data: { __bytes: [1] } }), {
        error: `forbidden path: ${path}`,
      });
    }
  });
});

describe("host without its page", () => {
  test("a reloaded page's open HTTP streams are closed", async () => {
    let closed = false;
    const server = createServer((req, res) => {
      res.writeHead(200, { "content-type": "text/event-stream" });
      res.write("data: one\n\n");
      res.on("close", () => (closed = true));
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    const app = await startApp();
    try {
      const first = await app.executeAsync(`const [url, done] = arguments;
        window.__quilletFramework().then(async (fw) => {
          // Held by the page, so only the reload (not a collected stream) ends it.
          const reader = window.__heldReader = (await fw.fetch(url)).body.getReader();
          done(new TextDecoder().decode((await reader.read()).value));
        }).catch((e) => done(String(e)));`, `http://127.0.0.1:${server.address().port}/events`);
      assert.equal(first, "data: one\n\n");
      assert.equal(closed, false);
      await app.execute("location.reload()");
      const end = Date.now() + 10000;
      while (!closed) {
        if (Date.now() > end) throw new Error("the stream stayed open after the page was replaced");
        await new Promise((r) => setTimeout(r, 50));
      }
    } finally {
      await app.quit();
      server.closeAllConnections();
      server.close();
    }
  });

  test("the window still closes after the web view's process died", async () => {
    const app = await startApp();
    try {
      // The page's close guard listens for the close request.
      await app.waitFor("return document.title.includes('Quillet')");
      const pid = app.pid();
      const web = descendantsOf(pid).filter((p) => processName(p).startsWith("WebKitWebProces"));
      assert.ok(web.length > 0, "no web process found");
      for (const p of web) process.kill(p, "SIGKILL");
      let end = Date.now() + 10000;
      while (!/the web view's process ended/.test(app.log())) {
        if (Date.now() > end) throw new Error("the host did not notice the web process end");
        await new Promise((r) => setTimeout(r, 50));
      }
      app.pressCloseButton();
      end = Date.now() + 10000;
      while (existsSync(`/proc/${pid}`) && !readFileSync(`/proc/${pid}/stat`, "utf8").includes(") Z ")) {
        if (Date.now() > end) throw new Error("the app did not end on its close button");
        await new Promise((r) => setTimeout(r, 50));
      }
    } finally {
      await app.quit();
    }
  });
});
