// The Book tab's archetype box in the real window: after "Create documents" and
// after a click on another document it shows the active document's archetype,
// and a choice made in it, with real keys, changes that document only.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./lib/app.mjs";
import { clickOn, mainWindow, press } from "./lib/x11input.mjs";

// Two pages of one task each, the first with the fill-in archetype, the second
// with OCR; "Create documents" makes them documents and the first one active.
const CREATE = `
  const done = arguments[0];
  (async () => {
    const imp = await window.__quilletImport();
    const session = imp.importSession;
    for (const [name, archetypeId] of [["Strana A", "fill-in"], ["Strana B", "plain-text"]]) {
      const canvas = new OffscreenCanvas(200, 100);
      canvas.getContext("2d").fillRect(20, 20, 60, 40);
      const blob = await canvas.convertToBlob({ type: "image/png" });
      const page = await session.addPage(name, await imp.decodeImage(new Uint8Array(await blob.arrayBuffer()), "image/png"));
      const task = session.addTask(page.id);
      session.updateTask(page.id, task.id, { archetypeId });
    }
    const created = await imp.createImportDocuments(() => {});
    return created.firstDocId;
  })().then(done, (e) => done({ failed: String(e) }));`;

const ARCHETYPE_BOX = `return [...document.querySelectorAll(".ribbon-select-container")]
  .find((l) => l.querySelector(".ribbon-label")?.textContent === "Archetype")?.querySelector("select")`;
const shows = (app, value) =>
  app.waitFor(`const s = (() => { ${ARCHETYPE_BOX} })(); return s?.value === ${JSON.stringify(value)};`, { timeout: 5000 }).catch(async () =>
    assert.equal(await app.execute(`const s = (() => { ${ARCHETYPE_BOX} })(); return s?.value;`), value),
  );
const archetypes = (app) =>
  app.executeAsync(`const done = arguments[0];
    window.__quilletAssistant().then((a) => {
      const store = (a.assistantSession ?? a.startAssistantSession()).docs;
      const walk = (nodes) => nodes.flatMap((n) => [[n.name, n.archetypeId ?? null], ...walk(n.children)]);
      done(walk(store.book.value.documents));
    });`);

test("the archetype box shows and changes the active document's archetype", async () => {
  await withApp(async (app) => {
    await app.waitFor("return !!window.__quilletImport && !!window.__quilletAssistant");
    const main = await mainWindow(app);
    await clickOn(app, main, "#ribbon-tab-book");
    await shows(app, "");

    const first = await app.executeAsync(CREATE);
    assert.equal(typeof first, "string", JSON.stringify(first));
    await shows(app, "fill-in");

    // A click on the other new document in the documents tree.
    const second = await app.execute(`return document.querySelectorAll(".doc-tree__row")[2]?.id`);
    await clickOn(app, main, `[id="${second}"]`);
    await app.waitFor(`return document.querySelector(".doc-tree__row--active")?.id === "${second}"`);
    await shows(app, "plain-text");

    // "(none)" chosen with the keys in the box's list.
    await app.execute(`(() => { ${ARCHETYPE_BOX} })().setAttribute("data-e2e-archetype", "")`);
    await clickOn(app, main, "[data-e2e-archetype]");
    press("Up", "Up", "Return");
    await shows(app, "");
    assert.deepEqual(await archetypes(app), [
      ["Document 1", null],
      ["Task 1", "fill-in"],
      ["Task 1", null],
    ]);
  });
});
