// A row type chosen on the empty row at the end of a document, with real keys:
// what is typed next goes into that row under that type, and one undo takes
// the whole row back.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "./lib/app.mjs";
import { mainWindow, press, typeText } from "./lib/x11input.mjs";

const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell]")]
  .map((c) => [c.getAttribute("data-item-type"), c.querySelector("textarea").value]);`;
const rowsAre = (app, expected) =>
  app.waitFor(`${ROWS.replace("return ", "const r = ")} return JSON.stringify(r) === ${JSON.stringify(JSON.stringify(expected))};`, {
    timeout: 10000,
  }).catch(async () => assert.deepEqual(await app.execute(ROWS), expected));

test("Ctrl+1 and Ctrl+M on the empty last row type what is typed next; undo takes each row back whole", async () => {
  await withApp(async (app) => {
    await app.waitFor(`return document.activeElement?.closest(".editor-row--trailing") !== null`);
    await mainWindow(app);

    press("ctrl+1");
    typeText("Pracovní list");
    press("Return");
    press("ctrl+m");
    typeText("1+1=2");
    press("Return");
    await rowsAre(app, [
      ["heading1", "Pracovní list"],
      ["math", "1+1=2"],
    ]);
    assert.equal(await app.execute(`return document.querySelector(".editor-row--trailing [data-content-cell]").getAttribute("data-item-type")`), "text");

    // Out of the text, each undo removes one whole row: no empty typed row stays behind.
    press("Escape", "ctrl+z");
    await rowsAre(app, [["heading1", "Pracovní list"]]);
    press("ctrl+z");
    await rowsAre(app, []);
  });
});
