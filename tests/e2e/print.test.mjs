// Ctrl+P in the real window opens the native print dialog. The app runs
// without WebDriver here: under automation WebKit drops window.print() before
// the host hears of it, so the keys and windows go over X11 only.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appWindows, closeWindow, pollUntil, startPlainApp, transientFor } from "./lib/app.mjs";

const key = (k) => execFileSync("xdotool", ["key", "--clearmodifiers", k]);
const visible = (app, name) => appWindows(app, name, { visibleOnly: true })[0];

/**
 * Focuses the window and presses the key until `done` holds: a window just
 * focused may not take the first key yet.
 */
async function pressIn(id, k, done, what) {
  for (let attempt = 0; ; attempt++) {
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    key(k);
    try {
      return await pollUntil(done, what, 2000);
    } catch (e) {
      if (attempt === 4) throw e;
    }
  }
}

/** Ctrl+P in the main window; the print dialog's id once it shows. */
const openPrintDialog = (app, main) => pressIn(main, "ctrl+p", () => visible(app, "^Print$"), "the Print dialog");

test("Ctrl+P opens the native print dialog over the window; Cancel closes it and the app goes on", async () => {
  const app = await startPlainApp();
  try {
    // The page names the window once the book is shown: the keys have a listener from then on.
    const main = await pollUntil(() => visible(app, "^Untitled – Quillet$"), "the main window", 30000);

    const dialog = await openPrintDialog(app, main);
    assert.equal(transientFor(dialog), main, "the print dialog belongs to the main window");
    await pressIn(dialog, "alt+c", () => !visible(app, "^Print$"), "the Print dialog to close"); // its Cancel button

    // Still answering: the page's keys reach the host again, and Escape cancels too.
    const again = await openPrintDialog(app, main);
    await pressIn(again, "Escape", () => !visible(app, "^Print$"), "the Print dialog to close");

    // The page answers the close request (nothing changed, so no question) and the app ends cleanly.
    closeWindow(main);
    assert.equal(await app.exited(15000), 0);
    assert.doesNotMatch(app.log(), /printing failed|CRITICAL/);
  } finally {
    await app.quit();
  }
});
