// Where the focus goes when a dialog closes by its own buttons or its backdrop,
// with real clicks and keys: back to what had it before the dialog opened, so
// typing goes on where it was and nothing lands nowhere.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { withApp } from "./lib/app.mjs";
import { clickOn, mainWindow, press, typeText } from "./lib/x11input.mjs";

const FOCUSED = `const a = document.activeElement;
  return a && a !== document.body ? (a.closest(".editor-row") ? "row " : "") + (a.getAttribute("aria-label") || a.className) : "nothing";`;
const ROW = ".editor-row:not(.editor-row--trailing)";

/** Clicks the button whose text reads `text` inside the open dialog `css`. */
async function clickButton(app, main, css, text) {
  await app.execute(
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target");
     [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent.trim() === arguments[1])?.setAttribute("data-e2e-target", "");`,
    css,
    text,
  );
  await clickOn(app, main, "[data-e2e-target]");
}

test("a dialog closed by its button or its backdrop gives the focus back to what had it", async () => {
  await withApp(async (app) => {
    await app.waitFor(`return document.activeElement?.closest(".editor-row--trailing") !== null`);
    const main = await mainWindow(app);
    typeText("first");
    press("Return");
    // The keys arrive after xdotool returns: wait for the row they commit.
    await app.waitFor(`return document.querySelector(${JSON.stringify(`${ROW} [data-content-cell]`)})?.textContent.includes("first")`, { timeout: 10000 });

    const cases = [
      ["the shortcuts dialog, Close", "dialog.shortcuts-dialog", `${ROW} [data-content-cell]`, () => press("F1"), (css) => clickButton(app, main, css, "Close"), "row Row 1, Text"],
      ["the comment dialog, Close", "dialog.comment-dialog", `${ROW} [data-content-cell]`, () => clickOn(app, main, `${ROW} .comment-circle`), (css) => clickButton(app, main, css, "Close"), "row Add comment"],
      ["the comment dialog, backdrop", "dialog.comment-dialog", `${ROW} [data-content-cell]`, () => clickOn(app, main, `${ROW} .comment-circle`), () => {
        execFileSync("xdotool", ["mousemove", "--window", main, "5", "400"]);
        execFileSync("xdotool", ["click", "1"]);
      }, "row Add comment"],
    ];
    for (const [name, dialog, start, open, close, expected] of cases) {
      await clickOn(app, main, start);
      await open();
      await app.waitFor(`return document.activeElement?.closest(${JSON.stringify(dialog)}) !== null`, { timeout: 10000 });
      await close(dialog);
      await app.waitFor(`return !document.querySelector(${JSON.stringify(dialog)})`, { timeout: 10000 });
      await app
        .waitFor(`${FOCUSED.replace("return ", "const f = ")} return f === ${JSON.stringify(expected)};`, { timeout: 5000 })
        .catch(async () => assert.fail(`after ${name}: the focus is on ${await app.execute(FOCUSED)}, not ${expected}`));
    }
  });
});
