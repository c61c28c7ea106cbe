// The Assistant panel in the real application against a loopback fake
// provider: the custom provider is configured through the settings dialog (its
// key goes to the real keyring), a typed message streams its reply into the
// panel, a proposed pair of rows is applied and taken back by one Ctrl+Z,
// Stop closes the provider's connection, and the conversation survives a restart.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./lib/app.mjs";
import { keyringEntry } from "./lib/keyring.mjs";
import { sse, startFakeProvider } from "../fake-provider/server.mjs";

const KEY = "sk-panel-e2e-4567";
const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";

let app;
let fake;

const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value);`;
const rowsAre = (expected) =>
  app.waitFor(`${ROWS.replace("return ", "const r = ")}; return JSON.stringify(r) === ${JSON.stringify(JSON.stringify(expected))};`);
const FOCUS_FIRST_ROW = `document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea").focus()`;
const liveRegionSays = (text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);
const panelText = () => app.execute(`return document.querySelector(".assistant__messages")?.innerText ?? ""`);

async function typeKeys(text) {
  const el = await app.execute("return document.activeElement");
  await app.sendKeys(Object.values(el)[0], text);
}

async function clickOn(css) {
  await app.click(await app.findElement(css));
}

/** Clicks the first element matching `css` whose text is `text`. */
async function clickText(css, text) {
  const find = `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent === arguments[1]) ?? null`;
  await app.waitFor(`${find.replace("return ", "const found = ")}; return found !== null;`.replace("arguments[0]", JSON.stringify(css)).replace("arguments[1]", JSON.stringify(text)));
  await app.click(Object.values(await app.execute(find, css, text))[0]);
}

/** Brings the Assistant panel to the front of its dock when another panel is. */
async function showAssistant() {
  await app.waitFor(`return document.querySelector('[role="tab"][aria-label="Assistant"]') !== null`);
  await app.execute(`if (!document.querySelector(".assistant")) document.querySelector('[role="tab"][aria-label="Assistant"]').click();`);
  await app.findElement(".assistant");
}

before(async () => {
  fake = await startFakeProvider();
  app = await startApp();
});

after(async () => {
  if (app) {
    await app
      .executeAsync(
        `const done = arguments[0];
         window.__quilletAssistant().then((m) => m.createDesktopAssistantHost().setApiKey("custom", null)).then(() => done(), () => done());`,
      )
      .catch(() => {});
  }
  await app?.quit();
  await fake?.close();
});

test("configure the custom provider, get a streamed reply and a proposal, apply and undo it, stop, restart", async () => {
  // One row to work on.
  await app.waitFor(`return document.activeElement?.closest("[data-content-cell]") !== null`);
  await typeKeys(`První${ENTER}${ESCAPE}`);
  await rowsAre(["První"]);

  // Not configured: shown by the user, the panel opens its settings by itself,
  // with the focus on the first choice.
  await showAssistant();
  await app.findElement("dialog.assistant-settings .assistant-settings__provider");
  await app.waitFor(`return document.activeElement?.classList.contains("assistant-settings__provider")`);
  await clickOn('.assistant-settings__provider option[value="custom"]');
  await clickOn(".assistant-settings__toggle");
  const baseUrl = await app.findElement(".assistant-settings__advanced input.print-dialog__input");
  await app.command("POST", `/element/${baseUrl}/clear`, {});
  await app.sendKeys(baseUrl, `${fake.url}/v1`);
  await app.sendKeys(await app.findElement('dialog.assistant-settings input[type="password"]'), KEY);

  fake.reply({ json: { object: "list", data: [{ id: "fake-chat" }] } });
  await clickOn(".assistant-settings__test .print-dialog__btn");
  await app.waitFor(`return document.querySelector(".assistant-settings__status")?.textContent === "Connected — 1 model available."`);
  assert.equal(keyringEntry("custom"), KEY);
  const listing = await fake.request(0);
  assert.equal(listing.path, "/v1/models");
  assert.equal(listing.headers.authorization, `Bearer ${KEY}`);
  assert.equal(await app.execute(`return document.querySelector('dialog.assistant-settings input[type="password"]').value`), "");
  await clickOn(".print-dialog__btn--ok");
  await liveRegionSays("Assistant settings saved");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings") && !document.querySelector(".assistant__input").disabled`);

  // A typed message; the reply streams in, then proposes two rows.
  fake.reset();
  fake.reply({ chunks: [sse({ choices: [{ delta: { role: "assistant", content: "Navrhuji " } }] })], hold: true });
  await app.click(await app.findElement(".assistant__input"));
  await typeKeys(`Doplň dva řádky${ENTER}`);
  const chat = await fake.request(0);
  // The box is emptied and keeps the focus for the next message.
  assert.equal(await app.execute(`return document.activeElement === document.querySelector(".assistant__input") && document.activeElement.value`), "");
  assert.equal(chat.path, "/v1/chat/completions");
  assert.equal(chat.json.model, "fake-chat");
  assert.deepEqual(
    chat.json.tools.map((t) => t.function.name),
    ["propose_rows", "propose_documents", "report_findings"],
  );
  assert.match(JSON.stringify(chat.json.messages.at(-1)), /\[0\] text: První[\s\S]*Request: Doplň dva řádky/);
  await app.waitFor(`return document.querySelector(".assistant__msg--assistant .assistant__text")?.textContent === "Navrhuji "`);
  assert.ok(await app.execute(`return document.querySelector(".assistant__activity") !== null`), "still streaming");
  const args = JSON.stringify({ summary: "Dva řádky", operations: [{ op: "insert", index: 1, rows: [{ type: "text", data: "Druhý" }, { type: "text", data: "Třetí" }] }] });
  for (const chunk of [
    sse({ choices: [{ delta: { content: "dva řádky." } }] }),
    sse({ choices: [{ delta: { tool_calls: [{ index: 0, id: "call_1", type: "function", function: { name: "propose_rows", arguments: "" } }] } }] }),
    sse({ choices: [{ delta: { tool_calls: [{ index: 0, function: { arguments: args.slice(0, 40) } }] } }] }),
    sse({ choices: [{ delta: { tool_calls: [{ index: 0, function: { arguments: args.slice(40) } }] } }] }),
    sse({ choices: [{ delta: {}, finish_reason: "tool_calls" }] }),
    "data: [DONE]\n\n",
  ]) {
    await chat.write(chunk);
  }
  chat.end();
  await liveRegionSays("Assistant proposed: Dva řádky. Review and apply below.");
  assert.equal(await app.execute(`return document.querySelector(".assistant__msg--assistant .assistant__text").textContent`), "Navrhuji dva řádky.");

  // Apply: the rows land in the grid; one Ctrl+Z takes both back.
  await clickOn(".proposal__btn--apply");
  await rowsAre(["První", "Druhý", "Třetí"]);
  await liveRegionSays("Applied: Dva řádky (undo with Ctrl+Z)");
  await app.execute(FOCUS_FIRST_ROW);
  await typeKeys(`${CTRL}z${RELEASE}`);
  await rowsAre(["První"]);

  // Stop while a reply streams: the provider sees its connection closed.
  fake.reset();
  fake.reply({ chunks: [sse({ choices: [{ delta: { content: "Začínám" } }] })], hold: true });
  await app.click(await app.findElement(".assistant__input"));
  await typeKeys(`Pokračuj${ENTER}`);
  const held = await fake.request(0);
  await app.waitFor(`return [...document.querySelectorAll(".assistant__text")].some((t) => t.textContent === "Začínám")`);
  await clickOn(".assistant__send");
  await Promise.race([held.closed, new Promise((_, reject) => setTimeout(() => reject(new Error("connection not closed")), 10000))]);
  assert.equal(held.abortedByClient, true);
  await liveRegionSays("Assistant stopped");
  await app.waitFor(`return document.querySelector(".assistant__stopped")?.textContent === "Stopped — partial answer kept"`);
  const before = await panelText();

  // After a restart the conversation is back, and the provider is still configured.
  app = await app.restart();
  await showAssistant();
  await app.waitFor(`return document.querySelectorAll(".assistant__msg").length === 4`);
  assert.equal(await panelText(), before);
  await app.waitFor(`return document.querySelector(".proposal__status")?.textContent === "Applied · undo with Ctrl+Z"`);
  await app.waitFor(`return !document.querySelector(".assistant__input").disabled`);

  // The application's Settings dialog reaches the same settings.
  await clickOn("#ribbon-tab-view");
  await clickText(".ribbon-btn__label", "Settings");
  await clickText("dialog.settings-dialog button", "Assistant settings…");
  await app.waitFor(`return document.querySelector("dialog.assistant-settings .assistant-settings__key")?.textContent === "● stored"`);
  assert.equal(await app.execute(`return document.querySelector(".assistant-settings__provider").value`), "custom");
  await clickOn("dialog.assistant-settings .print-dialog__btn--ok");
  await liveRegionSays("Assistant settings saved");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings") && document.activeElement?.textContent === "Assistant settings…"`);
});
