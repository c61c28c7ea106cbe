// Where the focus lands after the commands that replace the book or the shown
// document and after the questions and dialogs, with real keys and clicks:
// what the user types next goes into a row of the document shown (its first
// row after a book or document is put in place, at the end of its text).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { answerFileDialog, closeWindow, withApp } from "./lib/app.mjs";
import { answerQuestion, clickOn, focusWindow, mainWindow, press, typeText } from "./lib/x11input.mjs";

const ROW_TEXTS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value);`;
const FOCUSED = `const a = document.activeElement; return a && (a.getAttribute("aria-label") || a.className || a.tagName);`;

/** Clicks the ribbon button (or list) whose label reads `label`. */
async function clickRibbon(app, main, label) {
  const found = await app.execute(
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target");
     const [label] = arguments;
     const button = [...document.querySelectorAll(".ribbon-btn")].find((b) => b.querySelector(".ribbon-btn__label")?.textContent === label);
     const list = [...document.querySelectorAll(".ribbon-select-container")].find((l) => l.querySelector(".ribbon-label")?.textContent === label)?.querySelector("select");
     const target = button ?? list;
     target?.setAttribute("data-e2e-target", "");
     return !!target;`,
    label,
  );
  assert.ok(found, `the ribbon's ${label}`);
  await clickOn(app, main, "[data-e2e-target]");
}

const dialogShown = (app, css) => app.waitFor(`return document.activeElement?.closest(${JSON.stringify(css)}) !== null`, { timeout: 10000 });
const dialogGone = (app, css) => app.waitFor(`return !document.querySelector(${JSON.stringify(css)})`, { timeout: 10000 });

test("after each command, question and dialog, typing lands in a row of the document shown", async () => {
  await withApp(async (app) => {
    await app.waitFor(`return document.activeElement?.closest(".editor-row--trailing") !== null`);
    const main = await mainWindow(app);
    const book = join(app.dirs.root, "opened.qlt");
    writeFileSync(book, JSON.stringify({ format: "Quillet", name: "Opened", documents: [{ name: "Kapitola", items: [{ type: "text", data: "first" }] }] }));
    typeText("start");
    press("Return");

    const cases = [
      ["New book, answering OK to unsaved changes", async () => {
        press("ctrl+n");
        await answerQuestion(app, "Unsaved changes", "alt+o", main);
      }],
      ["Open, answering OK and picking a book", async () => {
        press("ctrl+o");
        await answerQuestion(app, "Unsaved changes", "alt+o");
        await answerFileDialog(app, "Open", book);
        await focusWindow(main);
        await app.waitFor(`return document.title.startsWith("Opened")`);
      }],
      ["the window's close request answered Cancel", async () => {
        closeWindow(main);
        await answerQuestion(app, "Unsaved changes", "Escape", main);
      }],
      ["Book tab: New document", async () => {
        await clickOn(app, main, "#ribbon-tab-book");
        await clickRibbon(app, main, "New");
      }],
      ["Book tab: Delete, answered OK", async () => {
        await clickRibbon(app, main, "Delete");
        await answerQuestion(app, "Delete Document", "alt+o", main);
      }],
      ["the document picker, cancelled", async () => {
        await clickRibbon(app, main, "What to export");
        press("Down", "Down", "Return");
        await dialogShown(app, "dialog.doc-picker");
        press("Escape");
        await dialogGone(app, "dialog.doc-picker");
      }],
      ["the printer options dialog, cancelled", async () => {
        await clickRibbon(app, main, "Index Braille (ibPrint)");
        await dialogShown(app, "dialog.print-dialog");
        press("Escape");
        await dialogGone(app, "dialog.print-dialog");
      }],
      ["the shortcuts dialog, closed", async () => {
        press("F1");
        await dialogShown(app, "dialog.shortcuts-dialog");
        press("Escape");
        await dialogGone(app, "dialog.shortcuts-dialog");
      }],
      ["the Settings dialog, closed", async () => {
        await clickOn(app, main, "#ribbon-tab-view");
        await clickRibbon(app, main, "Settings");
        await dialogShown(app, "dialog.settings-dialog");
        press("Escape");
        await dialogGone(app, "dialog.settings-dialog");
      }],
    ];

    let n = 0;
    for (const [name, act] of cases) {
      await act();
      // The page takes the answer a moment after the native question closes.
      await app
        .waitFor(`return document.activeElement?.closest(".editor-row [data-content-cell]") !== null`, { timeout: 5000 })
        .catch(async () => assert.fail(`after ${name}: the focus is on ${await app.execute(FOCUSED)}, not in a row`));
      const word = `slovo${++n}`;
      typeText(word);
      press("Return");
      await app
        .waitFor(`${ROW_TEXTS.replace("return ", "const t = ")} return t.some((text) => text.includes(${JSON.stringify(word)}));`, { timeout: 5000 })
        .catch(async () => assert.fail(`after ${name}: "${word}" is in no row; the focus is on ${await app.execute(FOCUSED)}`));
    }
  });
});
