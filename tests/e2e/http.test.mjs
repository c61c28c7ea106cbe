// The page-side fetch over the host's HTTP commands, against a loopback server.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { pollUntil, startApp } from "./lib/app.mjs";

let app;
let server;
let stream; // the open SSE response, written to by the test step by step
let idleClosed = false; // the connection of a response the page dropped unread

before(async () => {
  server = createServer((req, res) => {
    if (req.url === "/events") {
      res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
      res.write("data: one\n\n");
      stream = res;
      return;
    }
    if (req.url === "/idle") {
      res.writeHead(200, { "content-type": "text/plain" });
      res.write("x");
      res.on("close", () => (idleClosed = true));
      return;
    }
    res.writeHead(404).end();
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  app = await startApp();
});

after(async () => {
  stream?.end();
  server?.closeAllConnections?.();
  server?.close();
  await app?.quit();
});

/** Makes garbage in the page until a collection has run (an object held only weakly is gone); false after 10 s. */
function collectGarbage() {
  return app.executeAsync(`const done = arguments[0];
    const end = Date.now() + 10000;
    const held = new WeakRef({});
    // A weakly held object lives at least to the end of the task that made it.
    const churn = () => {
      if (held.deref() === undefined) return done(true);
      if (Date.now() > end) return done(false);
      let keep = 0;
      for (let i = 0; i < 50; i++) keep += new Array(100000).fill(i).length;
      setTimeout(churn, keep > 0 ? 0 : 1);
    };
    setTimeout(churn, 0);`);
}

/** Whether the page's framework offers its fetch (loaded lazily). */
function hasFetch() {
  return app.executeAsync(`const done = arguments[0];
    if (!window.__quilletFramework) return done(false);
    window.__quilletFramework().then((fw) => done(typeof fw.fetch === "function"), () => done(false));`);
}

test("an SSE stream from a loopback server arrives chunk by chunk", async (t) => {
  if (!(await hasFetch())) return t.skip("the page does not load the framework's HTTP module yet");

  const url = `http://127.0.0.1:${server.address().port}/events`;
  const head = await app.executeAsync(`const [url, done] = arguments;
    window.__sse = { chunks: [], done: false };
    window.__quilletFramework().then(async (fw) => {
      const res = await fw.fetch(url);
      const reader = res.body.getReader();
      const text = new TextDecoder();
      (async () => {
        for (;;) {
          const { value, done: end } = await reader.read();
          if (end) { window.__sse.done = true; return; }
          window.__sse.chunks.push(text.decode(value, { stream: true }));
        }
      })().catch((e) => { window.__sse.error = String(e); });
      done({ status: res.status, type: res.headers.get("content-type") });
    }).catch((e) => done({ failed: String(e) }));`, url);
  assert.deepEqual(head, { status: 200, type: "text/event-stream" });

  // Each event must reach the page while the response is still open.
  await app.waitFor(`return window.__sse.chunks.join("").includes("data: one")`, { timeout: 10000 });
  assert.equal(await app.execute("return window.__sse.done"), false);
  // The page holds only the reader: a collection runs while the read waits
  // (garbage is made until an object held only weakly is gone), and the body
  // must still arrive.
  assert.equal(await collectGarbage(), true);
  stream.write("data: two\n\n");
  await app.waitFor(`return window.__sse.chunks.join("").includes("data: two")`, { timeout: 10000 });
  assert.equal(await app.execute("return window.__sse.done"), false);
  stream.end();
  await app.waitFor("return window.__sse.done || !!window.__sse.error", { timeout: 10000 });
  assert.equal(await app.execute("return window.__sse.error ?? null"), null);
  assert.equal(await app.execute("return window.__sse.chunks.join('')"), "data: one\n\ndata: two\n\n");
});

test("a response dropped unread closes its connection once collected", async (t) => {
  if (!(await hasFetch())) return t.skip("the page does not load the framework's HTTP module yet");
  const url = `http://127.0.0.1:${server.address().port}/idle`;
  assert.equal(await app.executeAsync(`const [url, done] = arguments;
    window.__quilletFramework().then((fw) => fw.fetch(url)).then((res) => done(res.status), (e) => done(String(e)));`, url), 200);
  // Collections until one finds the dropped response.
  await pollUntil(async () => idleClosed || ((await collectGarbage()) && idleClosed), "the host to let go of the collected response's connection", 10000);
});

test("a plain-http address off the loopback is refused by the scope", async (t) => {
  if (!(await hasFetch())) return t.skip("the page does not load the framework's HTTP module yet");
  const message = await app.executeAsync(`const done = arguments[0];
    window.__quilletFramework().then((fw) => fw.fetch("http://example.com/")).then(
      () => done("fetched"), (e) => done(String(e.message ?? e)));`);
  assert.equal(message, "url not allowed on the configured scope: http://example.com/");
});
