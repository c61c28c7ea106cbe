// The native dialogs as a screen reader reads them: every file dialog and
// message box speaks the interface's language, whatever the system's is, and
// a question is read as a question named by its title.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import { answerFileDialog, appWindows, pollUntil, withApp } from "./lib/app.mjs";
import { ACCESSIBLE, accessibleTree, findAccessible } from "./lib/atspi.mjs";

const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";
const ctrl = (key) => `${CTRL}${key}${RELEASE}`;
const ENGLISH_SYSTEM = { LANG: "C.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };
const CZECH_SYSTEM = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

const visible = (app, title) => appWindows(app, `^${title}$`, { visibleOnly: true })[0];

/** The app's own window named `title` on the accessibility bus: its role, name and buttons. */
async function dialogAsRead(app, title) {
  const window = await pollUntil(async () => {
    const tree = await accessibleTree(app);
    return tree.children.find((w) => w.name === title && w.states.includes("visible"));
  }, `"${title}" on the accessibility bus`);
  const buttons = findAccessible(window, (n) => n.role === "push button" && n.states.includes("showing") && n.name !== "").map((n) => n.name);
  return { role: window.role, name: window.name, buttons };
}

/** Presses keys in the native window titled `title` and waits for it to close. */
async function press(app, title, ...keys) {
  const id = await pollUntil(() => visible(app, title), `the dialog "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  for (const key of keys) execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  await pollUntil(() => !visible(app, title), `"${title}" to close`);
}

async function useInterfaceLanguage(app, locale) {
  await app.execute(`localStorage.setItem("braille-locale", arguments[0]); location.reload();`, locale);
  await app.waitFor(`return document.documentElement.lang === ${JSON.stringify(locale)} && document.activeElement?.tagName === "TEXTAREA"`, { timeout: 20000 });
}

async function typeKeys(app, text) {
  const el = await app.execute(`return document.activeElement`);
  await app.sendKeys(Object.values(el)[0], text);
}

function post(app, cmd, args) {
  return app.execute(`window.__QUILLET_IPC__.post({ cmd: arguments[0], args: arguments[1] });`, cmd, args);
}

describe("native dialogs", () => {
  it("speak a Czech interface under an English system, and questions are questions", async () => {
    const dir = mkdtempSync(join(tmpdir(), "quillet-e2e-dialogs-"));
    const junk = join(dir, "poznamky.txt");
    writeFileSync(junk, "no book");
    try {
      await withApp(async (app) => {
        await useInterfaceLanguage(app, "cs");

        // Without a title the box is named by its kind: a choice is a question.
        await post(app, "plugin:dialog|message", { message: "Discard 1 unprocessed page?", buttons: "OkCancel" });
        assert.deepEqual(await dialogAsRead(app, "Question"), { role: "alert", name: "Question", buttons: ["Cancel", "OK"] });
        await press(app, "", "Escape");
        await post(app, "plugin:dialog|message", { message: "Done", buttons: "Ok" });
        assert.equal((await dialogAsRead(app, "Information")).name, "Information");
        await press(app, "", "Return");

        // Open many: the import dialog's file chooser.
        await app.click(await app.findElement(".editor-hints .ribbon-link"));
        await app.findElement("dialog.import-dialog[open]");
        await app.click(await app.findElement(".import-dialog__source"));
        const openMany = await dialogAsRead(app, "Otevřít");
        assert.equal(openMany.role, "file chooser");
        assert.deepEqual(openMany.buttons.filter((b) => ["Zrušit", "Otevřít", "Cancel", "Open"].includes(b)), ["Zrušit", "Otevřít"]);
        await press(app, "Otevřít", "Escape");
        await app.waitFor("return [...document.querySelectorAll('.import-dialog__source')].every((b) => !b.disabled)");
        await typeKeys(app, ESCAPE);
        await app.waitFor("return !document.querySelector('dialog.import-dialog[open]')");

        // Save: the book is new, so Ctrl+S asks where.
        await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
        await typeKeys(app, "Úloha 1");
        await typeKeys(app, ctrl("s"));
        const save = await dialogAsRead(app, "Uložit");
        assert.equal(save.role, "file chooser");
        assert.deepEqual(save.buttons.filter((b) => ["Zrušit", "Uložit", "Cancel", "Save"].includes(b)), ["Zrušit", "Uložit"]);
        await press(app, "Uložit", "Escape");

        // The confirm question before Open, the open dialog, then the alert of a failed open.
        await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
        await typeKeys(app, ctrl("o"));
        assert.deepEqual(await dialogAsRead(app, "Neuložené změny"), { role: "alert", name: "Neuložené změny", buttons: ["Zrušit", "OK"] });
        await press(app, "Neuložené změny", "alt+o");
        const open = await dialogAsRead(app, "Otevřít");
        assert.deepEqual(open.buttons.filter((b) => ["Zrušit", "Otevřít", "Cancel", "Open"].includes(b)), ["Zrušit", "Otevřít"]);
        await answerFileDialog(app, "Otevřít", junk);
        assert.deepEqual(await dialogAsRead(app, "Chyba"), { role: "alert", name: "Chyba", buttons: ["OK"] });
        await press(app, "Chyba", "Return");

        // The close guard's question; Escape keeps the window.
        app.pressCloseButton();
        assert.deepEqual(await dialogAsRead(app, "Neuložené změny"), { role: "alert", name: "Neuložené změny", buttons: ["Zrušit", "OK"] });
        await press(app, "Neuložené změny", "Escape");
        assert.ok(visible(app, ".* – Quillet"), "the window stays");
      }, { env: { ...ACCESSIBLE, ...ENGLISH_SYSTEM } });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("speak an English interface under a Czech system; unlabelled buttons are GTK's, in the system's language", async () => {
    await withApp(async (app) => {
      await useInterfaceLanguage(app, "en");
      await typeKeys(app, "Task 1");
      await typeKeys(app, ctrl("s"));
      const save = await dialogAsRead(app, "Save");
      assert.deepEqual(save.buttons.filter((b) => ["Zrušit", "Uložit", "Cancel", "Save"].includes(b)), ["Cancel", "Save"]);
      await press(app, "Save", "Escape");

      app.pressCloseButton();
      assert.deepEqual(await dialogAsRead(app, "Unsaved changes"), { role: "alert", name: "Unsaved changes", buttons: ["Cancel", "OK"] });
      await press(app, "Unsaved changes", "Escape");

      await post(app, "plugin:dialog|message", { message: "?", title: "Bez popisků", buttons: "YesNo" });
      assert.deepEqual((await dialogAsRead(app, "Bez popisků")).buttons, ["Ne", "Ano"]);
      await press(app, "Bez popisků", "Escape");
    }, { env: { ...ACCESSIBLE, ...CZECH_SYSTEM } });
  });
});
