// Failures of a provider as the transcriber meets them in the Assistant panel
// and the assistant settings dialog: a reply that closes with nothing usable is
// an error with Retry, not "Assistant replied"; a provider that echoes the key
// has it shown and stored nowhere; a 200 MB model list or stream line is
// refused after a few megabytes, and the provider sees its connection closed.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./lib/app.mjs";
import { sse, startFakeProvider } from "../fake-provider/server.mjs";

const KEY = "sk-proj-e2eEchoedKey0123456789abcdef";
const HIDDEN = "[key hidden]";
const PROVIDER = "Custom (OpenAI-compatible) · fake-chat";
const ENTER = "\uE007";
const MB = 1024 * 1024;

let app;
let fake;

const liveRegionSays = (text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);
const panelText = () => app.execute(`return document.querySelector(".assistant")?.innerText ?? ""`);

function inPage(body, ...args) {
  return app
    .executeAsync(
      `const done = arguments[arguments.length - 1];
       const args = Array.prototype.slice.call(arguments, 0, -1);
       (async (...args) => { ${body} })(...args).then((value) => done({ value }), (e) => done({ failed: String(e && e.message || e) }));`,
      ...args,
    )
    .then((r) => {
      if ("failed" in r) throw new Error(r.failed);
      return r.value;
    });
}

/** The conversation as stored in the web view's database, as JSON text. */
const storedConversation = () =>
  inPage(`
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open("quillet");
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    try {
      return await new Promise((resolve, reject) => {
        const get = db.transaction("assistant").objectStore("assistant").get("current");
        get.onsuccess = () => resolve(JSON.stringify(get.result ?? null));
        get.onerror = () => reject(get.error);
      });
    } finally {
      db.close();
    }`);

async function typeMessage(text) {
  const box = await app.findElement(".assistant__input");
  await app.waitFor(`return !document.querySelector(".assistant__input").disabled`);
  await app.click(box);
  await app.sendKeys(box, text + ENTER);
}

async function clickOn(css) {
  await app.click(await app.findElement(css));
}

async function openSettings() {
  await clickOn('.assistant__tool[aria-label="Assistant settings"]');
  await app.waitFor(`return document.querySelector("dialog.assistant-settings .assistant-settings__test .print-dialog__btn")?.disabled === false`);
}

/** Waits for the provider's side of the request to close; true when the app closed it first. */
async function closedByApp(req) {
  await Promise.race([req.closed, new Promise((_, reject) => setTimeout(() => reject(new Error("connection not closed")), 20000))]);
  return req.abortedByClient;
}

before(async () => {
  fake = await startFakeProvider();
  app = await startApp();
  await app.waitFor("return typeof window.__quilletAssistant === 'function'", { timeout: 10000 });
  await inPage(
    `const m = await window.__quilletAssistant();
     const host = m.createDesktopAssistantHost();
     await host.setApiKey("custom", args[0]);
     await host.saveSettings({ chatProvider: "custom", chatModel: "fake-chat", effort: "medium", baseUrl: { custom: args[1] } });`,
    KEY,
    fake.url + "/v1",
  );
  // The Assistant panel sits behind the Source panel; shown now, it finds the provider configured.
  await app.waitFor(`return document.querySelector('[role="tab"][aria-label="Assistant"]') !== null`);
  if (!(await app.execute(`return document.querySelector(".assistant") !== null`))) {
    await clickOn('[role="tab"][aria-label="Assistant"]');
  }
  await app.findElement(".assistant");
});

after(async () => {
  await inPage(`const m = await window.__quilletAssistant(); await m.createDesktopAssistantHost().setApiKey("custom", null);`).catch(() => {});
  await app?.quit();
  await fake?.close();
});

test("a reply that closes with unreadable lines and no end mark shows an error with Retry; Retry asks again", async () => {
  fake.reply({ chunks: ["data: {broken\n\n", ": keep-alive\n\n", "data: <html>\n\n"] });
  await typeMessage("Kolik je řádků?");
  const error = `The reply from ${PROVIDER} ended without an answer.`;
  await liveRegionSays(`Assistant error: ${error}`);
  await app.waitFor(`return document.querySelector(".assistant__msg--assistant .assistant__error")?.textContent === ${JSON.stringify(error + " Retry")}`);
  assert.equal(await app.execute(`return document.querySelector(".assistant__error").getClientRects().length > 0`), true, "the error is on screen");

  fake.reply({ chunks: [sse({ choices: [{ delta: { content: "Jeden řádek." }, finish_reason: "stop" }] }), "data: [DONE]\n\n"] });
  await app.click(await app.findElement(".assistant__error .assistant__btn"));
  await app.waitFor(`return document.querySelector(".assistant__msg--assistant .assistant__text")?.textContent === "Jeden řádek." && !document.querySelector(".assistant__activity")`);
  assert.equal(await app.execute(`return document.querySelectorAll(".assistant__error").length`), 0);
  assert.match(JSON.stringify((await fake.request(1)).json.messages.at(-1)), /Request: Kolik je řádků\?/);
});

test("a reply cut off in the middle of its body keeps its text and shows an error with Retry, not a finished reply", async () => {
  fake.reset();
  fake.reply({
    chunks: [sse({ choices: [{ delta: { role: "assistant", content: "Working" } }] }), 'data: {"choi\u0000\u00ff%%garbage', '{"choices":[{"delta":{"con'],
    drop: "after-chunks",
  });
  await typeMessage("Přepiš cvičení");
  const error = `The reply from ${PROVIDER} was cut off before its end.`;
  await liveRegionSays(`Assistant error: ${error}`);
  const reply = ".assistant__msg--assistant:last-child";
  assert.equal(await app.execute(`return document.querySelector("${reply} .assistant__text")?.textContent`), "Working");
  assert.equal(await app.execute(`return document.querySelector("${reply} .assistant__error")?.textContent`), `${error} Retry`);

  fake.reply({ chunks: [sse({ choices: [{ delta: { content: "Hotovo." }, finish_reason: "stop" }] }), "data: [DONE]\n\n"] });
  await clickOn(`${reply} .assistant__error .assistant__btn`);
  await app.waitFor(`return document.querySelector("${reply} .assistant__text")?.textContent === "Hotovo." && !document.querySelector(".assistant__activity")`);
  assert.equal(await app.execute(`return document.querySelectorAll("${reply} .assistant__error").length`), 0);
});

test("a provider that echoes the key has it in no error: not in the panel, the stored conversation or the settings dialog", async () => {
  fake.reset();
  fake.reply({ status: 401, json: { error: { message: `Incorrect API key provided: ${KEY}. You can find your API key in your account.`, code: "invalid_api_key" } } });
  await typeMessage("Druhý dotaz");
  const error = `HTTP 401: Incorrect API key provided: ${HIDDEN}. You can find your API key in your account.`;
  await liveRegionSays(`Assistant error: ${error}`);
  assert.equal((await fake.request(0)).headers.authorization, `Bearer ${KEY}`, "the key itself was sent");
  assert.equal((await panelText()).includes(KEY.slice(8, 20)), false);

  // Saved with the conversation (on disk in the web view's database), still without it.
  let stored = "";
  for (let i = 0; i < 50 && !stored.includes("Druhý dotaz"); i++) stored = await storedConversation();
  assert.ok(stored.includes("Druhý dotaz") && stored.includes(HIDDEN), stored.slice(0, 300));
  assert.equal(stored.includes(KEY.slice(8, 20)), false);

  // The model list, when the provider echoes the key with its middle left out.
  await openSettings();
  fake.reply({ status: 401, json: { error: `Incorrect API key provided: ${KEY.slice(0, 11)}…${KEY.slice(-4)}.` } });
  await clickOn(".assistant-settings__test .print-dialog__btn");
  await app.waitFor(
    `return document.querySelector(".assistant-settings__status")?.textContent === ${JSON.stringify(`Connection failed: HTTP 401: Incorrect API key provided: ${HIDDEN}.`)}`,
  );
  await clickOn("dialog.assistant-settings .print-dialog__btn--cancel");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings")`);
});

test("the key echoed encoded, in capitals, in groups or between invisible characters is hidden in the panel, the stored conversation and the connection test", async () => {
  const b64 = (text) => Buffer.from(text).toString("base64");
  const every = (encode) => [...KEY].map(encode).join("");
  const hex = (c) => c.charCodeAt(0).toString(16).padStart(2, "0");
  const FORMS = [
    // [the echo, the provider's answer, the error the panel shows]
    [every((c) => "\\u00" + hex(c)), (f) => ({ status: 500, body: `upstream said: ${f}` }), `HTTP 500: upstream said: ${HIDDEN}`],
    [b64(`Bearer ${KEY}`), (f) => ({ status: 502, json: { detail: { sent: f } } }), `HTTP 502: {"detail":{"sent":"${HIDDEN}"}}`],
    [every((c) => "%" + hex(c).toUpperCase()), (f) => ({ status: 400, body: `bad token=${f}` }), `HTTP 400: bad token=${HIDDEN}`],
    [KEY.toUpperCase(), (f) => ({ status: 401, json: { error: { message: `Invalid key ${f}` } } }), `HTTP 401: Invalid key ${HIDDEN}`],
    [KEY.match(/.{1,7}/g).join(" "), (f) => ({ status: 403, json: { error: `Key ${f} is disabled` } }), `HTTP 403: Key ${HIDDEN} is disabled`],
    [[...KEY].join("\u200b"), (f) => ({ status: 429, json: { message: `Slow down, ${f}` } }), `HTTP 429: Slow down, ${HIDDEN}`],
    [b64(KEY), (f) => ({ chunks: [sse({ error: { message: `Token ${f} revoked` } })] }), `Token ${HIDDEN} revoked`],
  ];

  fake.reset();
  for (const [i, [form, reply, error]] of FORMS.entries()) {
    fake.reply(reply(form));
    await app.waitFor(`return !document.querySelector(".assistant__activity")`);
    await typeMessage(`Echo ${i}`);
    await liveRegionSays(`Assistant error: ${error}`);
    assert.equal((await panelText()).includes(form), false, form);
  }
  let stored = "";
  for (let i = 0; i < 50 && !stored.includes(`Echo ${FORMS.length - 1}`); i++) stored = await storedConversation();
  for (const [form, , error] of FORMS) {
    assert.ok(stored.includes(JSON.stringify(error)), error);
    assert.equal(stored.includes(form) || stored.includes(JSON.stringify(form).slice(1, -1)), false, form);
  }

  await openSettings();
  for (const [form, reply, error] of FORMS.filter(([, reply]) => reply("").status)) {
    fake.reply(reply(form));
    await clickOn(".assistant-settings__test .print-dialog__btn");
    await app.waitFor(`return document.querySelector(".assistant-settings__status")?.textContent === ${JSON.stringify(`Connection failed: ${error}`)}`);
  }
  await clickOn("dialog.assistant-settings .print-dialog__btn--cancel");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings")`);
});

test("a 200 MB model list is refused as too large, and the provider sees its connection closed after a few megabytes", async () => {
  fake.reset();
  await openSettings();
  fake.reply({ fill: { bytes: 200 * MB, head: '{"object":"list","data":[{"id":"', byte: "m", length: false } });
  await clickOn(".assistant-settings__test .print-dialog__btn");
  await app.waitFor(
    `return document.querySelector(".assistant-settings__status")?.textContent === "Connection failed: The model list is too large (more than 4 MB)."`,
    { timeout: 30000 },
  );
  const req = await fake.request(0);
  assert.equal(await closedByApp(req), true);
  assert.ok(req.bytesSent < 32 * MB, `sent ${req.bytesSent} bytes`);
  await clickOn("dialog.assistant-settings .print-dialog__btn--cancel");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings")`);
});

test("a stream line of 200 MB ends the reply as a stream error after a few megabytes", async () => {
  fake.reset();
  fake.reply({ fill: { bytes: 200 * MB, head: 'data: {"choices":[{"delta":{"content":"', length: false }, headers: { "content-type": "text/event-stream" } });
  await typeMessage("Třetí dotaz");
  await liveRegionSays("Assistant error: Stream error: a line of the reply is longer than 1 MB");
  const req = await fake.request(0);
  assert.equal(await closedByApp(req), true);
  assert.ok(req.bytesSent < 32 * MB, `sent ${req.bytesSent} bytes`);
  assert.equal(await app.execute(`return document.querySelector(".assistant__msg--assistant:last-child .assistant__btn")?.textContent`), "Retry");
});
