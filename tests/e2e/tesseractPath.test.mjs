// The Tesseract program path as a user may set it: a bare program name runs
// the program found on the search path, and a path where nothing is found is
// named in the message of a run, which points to Settings.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot, startApp } from "./lib/app.mjs";

const PAGE = readFileSync(join(repoRoot, "tests/commands/fixtures/czech_lines.png")).toString("base64");

/** Runs the plain-text archetype on a new document of the Czech page with that program path. */
function runWithPath(app, exePath) {
  return app.executeAsync(
    `const [exePath, base64, done] = arguments;
     (async () => {
       const imp = await window.__quilletImport();
       const assistant = await window.__quilletAssistant();
       const session = assistant.assistantSession ?? assistant.startAssistantSession();
       const store = session.docs;
       await store.ready;
       imp.ocrManager.engines.value.find((e) => e.id === "tesseract").setExecutablePath(exePath);
       const id = store.addDocument();
       const image = await imp.normaliseSourceImage(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)), "image/png");
       await store.setSourceImage(id, image.bytes, { mime: image.mime, width: image.width, height: image.height });
       store.setArchetype(id, "plain-text");
       const alerts = [];
       const announced = [];
       const host = { dialogs: { alert: async (message, title) => { alerts.push([message, title]); }, confirm: async () => true } };
       await imp.runArchetype(host, (message) => announced.push(message), id);
       return { alerts, announced };
     })().then(done, (e) => done({ failed: String((e && e.stack) || e) }));`,
    exePath,
    PAGE,
  );
}

describe("Tesseract program path", () => {
  let app;
  before(async () => {
    app = await startApp();
    await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
    await app.command("POST", "/timeouts", { script: 120000 });
  });
  after(async () => {
    await app?.quit();
  });

  test("a bare program name runs the Tesseract found on the search path", async () => {
    const r = await runWithPath(app, "tesseract");
    assert.deepEqual(r.alerts, [], JSON.stringify(r));
    assert.deepEqual(r.announced, ["Running Tesseract (local)…", "OCR proposed 1 row — review in the Assistant panel"]);
  });

  test("a path where no program is found is named, with Settings to correct it", async () => {
    const r = await runWithPath(app, "/opt/nowhere/tesseract");
    assert.deepEqual(r, {
      alerts: [
        [
          "No OCR engine is available: Tesseract (local) was not found at “/opt/nowhere/tesseract”. Check the program path in Settings, or configure an assistant provider with image support.",
          "Plain text (OCR)",
        ],
      ],
      announced: [],
    });
  });
});
