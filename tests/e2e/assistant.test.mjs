// The assistant host in the real application: the key goes to the keyring,
// the custom provider's models are listed and a reply streams through the
// native HTTP fetch from a loopback fake provider; stopping closes the
// connection on the provider's side.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./lib/app.mjs";
import { keyringEntry } from "./lib/keyring.mjs";
import { sse, startFakeProvider } from "../fake-provider/server.mjs";

const KEY = "sk-e2e-0123456789";
let app;
let fake;

// Runs `body` in the page with `host` (a desktop assistant host) in scope;
// the body's value (or its failure text) comes back.
function withHost(body, ...args) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     window.__quilletAssistant().then(async (m) => {
       const host = m.createDesktopAssistantHost();
       return (async (...args) => { ${body} })(...args);
     }).then((value) => done({ value }), (e) => done({ failed: String(e && e.message || e) }));`,
    ...args,
  );
}

async function inPage(body, ...args) {
  const r = await withHost(body, ...args);
  if ("failed" in r) throw new Error(r.failed);
  return r.value;
}

before(async () => {
  fake = await startFakeProvider();
  app = await startApp();
  await app.waitFor("return typeof window.__quilletAssistant === 'function'", { timeout: 10000 });
});

after(async () => {
  if (app) await withHost(`await host.setApiKey("custom", null);`).catch(() => {});
  assert.equal(keyringEntry("custom"), null);
  await app?.quit();
  await fake?.close();
});

test("a key stored for the custom server lists its models and streams a reply through the native fetch", async () => {
  await inPage(
    `await host.setApiKey("custom", args[0]);
     await host.saveSettings({ chatProvider: "custom", chatModel: "fake-chat", effort: "medium", baseUrl: { custom: args[1] } });`,
    `  ${KEY}  `,
    fake.url + "/v1/",
  );
  assert.equal(await inPage(`return host.hasApiKey("custom");`), true);
  assert.equal(keyringEntry("custom"), KEY);

  fake.reply({ json: { object: "list", data: [{ id: "zeta" }, { id: "fake-chat" }, { id: "alpha" }, { id: "zeta" }] } });
  const models = await inPage(`return host.listModels("custom");`);
  assert.deepEqual(
    models.map((m) => m.id),
    ["alpha", "fake-chat", "zeta"],
  );

  fake.reply({
    chunks: [
      sse({ choices: [{ delta: { role: "assistant", content: "<think>Short.</think>\n" } }] }),
      sse({ choices: [{ delta: { content: "Ahoj, " } }] }),
      sse({ choices: [{ delta: { content: "světe." }, finish_reason: "stop" }] }),
      "data: [DONE]\n\n",
    ],
  });
  // An image of a length that needs padding goes as the web view encodes it.
  const pattern = (n) => Uint8Array.from({ length: n }, (_, i) => (i * 7919 + (i >> 8)) & 255);
  const { result, events } = await inPage(`
    const client = await host.getChatProvider();
    const events = [];
    const image = (${pattern})(100001);
    const parts = [{ type: "text", text: "Hi" }, { type: "image", mime: "image/png", data: image }];
    const result = await client.stream({ system: "S", messages: [{ role: "user", parts }] }, (e) => events.push(e));
    return { result, events, name: client.name };`);
  assert.deepEqual(events, [
    { type: "reasoning_delta", text: "Short." },
    { type: "text_delta", text: "Ahoj, " },
    { type: "text_delta", text: "světe." },
    { type: "done", finishReason: "stop" },
  ]);
  assert.equal(result.text, "Ahoj, světe.");
  assert.equal(result.finishReason, "stop");

  // The requests were made natively with the stored key; the page's own
  // network stack never carried them, and the key is nowhere in the page.
  const [listing, chat] = fake.requests;
  assert.equal(listing.path, "/v1/models");
  assert.equal(chat.path, "/v1/chat/completions");
  for (const r of [listing, chat]) assert.equal(r.headers.authorization, `Bearer ${KEY}`);
  assert.equal(chat.json.model, "fake-chat");
  assert.equal(chat.json.stream_options, undefined);
  assert.deepEqual(chat.json.messages[1].content[1], {
    type: "image_url",
    image_url: { url: "data:image/png;base64," + Buffer.from(pattern(100001)).toString("base64") },
  });
  const pageAgent = await app.execute("return navigator.userAgent");
  assert.notEqual(chat.headers["user-agent"], pageAgent);
  const pageText = await app.execute(
    "return JSON.stringify(Object.entries(localStorage)) + document.documentElement.outerHTML + document.cookie",
  );
  assert.equal(pageText.includes(KEY), false);
});

test("stopping a reply closes the connection on the provider's side", async () => {
  fake.reset();
  fake.reply({ chunks: [sse({ choices: [{ delta: { content: "Začátek" } }] })], hold: true });
  await inPage(`
    const client = await host.getChatProvider();
    const controller = new AbortController();
    window.__stop = { events: [], abort: () => controller.abort() };
    window.__stop.result = client.stream({ system: "", messages: [] }, (e) => window.__stop.events.push(e), controller.signal)
      .then((r) => (window.__stop.done = r));`);
  await app.waitFor("return window.__stop.events.some((e) => e.type === 'text_delta')", { timeout: 10000 });
  const req = await fake.request(0);
  assert.equal(req.abortedByClient, false);
  await app.execute("window.__stop.abort()");
  await Promise.race([req.closed, new Promise((_, reject) => setTimeout(() => reject(new Error("connection not closed")), 10000))]);
  assert.equal(req.abortedByClient, true);
  const done = await app.waitFor("return window.__stop.done", { timeout: 10000 });
  assert.equal(done.finishReason, "stop");
  assert.equal(done.text, "Začátek");
  assert.deepEqual(await app.execute("return window.__stop.events.map((e) => e.type)"), ["text_delta"]);
});
