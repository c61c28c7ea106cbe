// A transcriber who uses only Tesseract: running a document's OCR archetype
// brings the Assistant panel forward with the proposal, and the assistant
// settings dialog stays shut although no provider is configured. Shown by the
// user, the unconfigured panel still opens its settings by itself.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot, startApp } from "./lib/app.mjs";

const PAGE = readFileSync(join(repoRoot, "tests/commands/fixtures/czech_lines.png")).toString("base64");

let app;

const liveRegionSays = (text, timeout) =>
  app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`, { timeout });
const settingsOpen = () => app.execute(`return document.querySelector("dialog.assistant-settings") !== null`);

/** Clicks the shown button whose text (or label) is `text`. */
async function clickButton(text) {
  const find = `return [...document.querySelectorAll("button")].find((b) => b.getClientRects().length > 0 &&
    (b.textContent.trim() === ${JSON.stringify(text)} || b.getAttribute("aria-label") === ${JSON.stringify(text)})) ?? null`;
  await app.waitFor(find.replace("return ", "return (") + ") !== null");
  await app.click(Object.values(await app.execute(find))[0]);
}

before(async () => {
  app = await startApp();
  await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
});

after(async () => {
  await app?.quit();
});

test("an OCR run brings the unconfigured Assistant panel forward without its settings; the user's showing opens them", async () => {
  // The active document gets a page to recognise and the plain-text OCR archetype.
  const r = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const imp = await window.__quilletImport();
       const store = (await window.__quilletAssistant()).assistantSession.docs;
       await store.ready;
       const id = store.activeNode.id;
       const image = await imp.normaliseSourceImage(Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)), "image/png");
       await store.setSourceImage(id, image.bytes, { mime: image.mime, width: image.width, height: image.height });
       store.setArchetype(id, "plain-text");
       return "ok";
     })().then(done, (e) => done(String(e)));`,
    PAGE,
  );
  assert.equal(r, "ok");
  assert.equal(await app.execute(`return document.querySelector(".assistant") === null`), true, "the Source panel is in front");

  await app.click(await app.findElement("#ribbon-tab-book"));
  await clickButton("Run OCR");
  await liveRegionSays("OCR proposed 1 row — review in the Assistant panel", 120000);
  await app.waitFor(`return document.querySelector(".assistant .proposal--pending") !== null`);
  assert.equal(
    await app.execute(`return document.querySelector(".assistant__notice")?.textContent.startsWith("No provider configured.")`),
    true,
  );
  assert.equal(await settingsOpen(), false, "the settings dialog stays shut over the proposal");

  // The user shows the panel: now its settings open by themselves.
  await app.click(await app.findElement('[role="tab"][aria-label="Source"]'));
  await app.waitFor(`return document.querySelector(".assistant") === null`);
  await app.click(await app.findElement('[role="tab"][aria-label="Assistant"]'));
  await app.findElement("dialog.assistant-settings .assistant-settings__provider");
  assert.equal(await settingsOpen(), true);
});
