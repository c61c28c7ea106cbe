// What a user's disk holds besides plain books, in the real window: a pipe or a
// device picked in the Open dialog is refused at once with a message; a save
// onto a pipe or onto a file made read-only leaves the book unsaved and says
// why; a book opened through a symbolic link saves onto the link's target and
// the link stays; a name typed without its extension gets the format's.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { answerFileDialog, appWindows, pollUntil, startApp } from "./lib/app.mjs";
import { ACCESSIBLE, accessibleTree, findAccessible } from "./lib/atspi.mjs";

const ENTER = "\uE007";
const CTRL = "\uE009";
const SHIFT = "\uE008";
const RELEASE = "\uE000";
const ctrl = (key) => `${CTRL}${key}${RELEASE}`;
const TITLE_SUFFIX = " \u2013 Quillet";
const NOT_A_FILE = "This is not a regular file (it may be a folder, a device or a pipe): ";

const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value);`;
const rowsAre = (app, expected) =>
  app.waitFor(`${ROWS.replace("return ", "const r = ")}; return JSON.stringify(r) === ${JSON.stringify(JSON.stringify(expected))};`);
const titleIs = (app, title) => app.waitFor(`return document.title === ${JSON.stringify(title)}`);
const liveRegionSays = (app, text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);
const visible = (app, title) => appWindows(app, `^${title}$`, { visibleOnly: true })[0];

const bookJsonOf = (path) =>
  execFileSync("python3", ["-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read('book.json').decode())", path], {
    encoding: "utf8",
  });

async function typeKeys(app, text) {
  const el = await app.execute(`return document.activeElement`);
  await app.sendKeys(Object.values(el)[0], text);
}

async function focusFirstRow(app) {
  await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea").focus()`);
}

/** The texts a screen reader reads in the app's visible window titled `title`. */
async function windowTexts(app, title) {
  const window = await pollUntil(async () => {
    const tree = await accessibleTree(app);
    return tree.children.find((w) => w.name === title && w.states.includes("visible"));
  }, `"${title}" on the accessibility bus`);
  return findAccessible(window, (n) => n.role === "label" && n.name !== "").map((n) => n.name);
}

/** Presses `key` in the visible window titled `title` and waits for it to close. */
async function press(app, title, key) {
  const id = await pollUntil(() => visible(app, title), `the window "${title}"`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  await pollUntil(() => !visible(app, title), `"${title}" to close`);
}

/**
 * Types a full path into the file dialog titled `title` and accepts it, which
 * brings up the window titled `next`. A completion popup of the location field
 * may take the first Return.
 */
async function typeInFileDialog(app, title, path, next) {
  const id = await pollUntil(() => visible(app, title), `the ${title} dialog`);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await pollUntil(() => execFileSync("xdotool", ["getwindowfocus"], { encoding: "utf8" }).trim() === id, `the ${title} dialog's focus`);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
  execFileSync("xdotool", ["type", "--delay", "20", path]);
  execFileSync("xdotool", ["key", "Return"]);
  try {
    await pollUntil(() => visible(app, next), `the window "${next}"`, 3000);
  } catch {
    execFileSync("xdotool", ["key", "Return"]);
    await pollUntil(() => visible(app, next), `the window "${next}"`);
  }
}

/** The alert titled `title` says `text`; once it is closed, typing goes to a row again. */
async function alertSays(app, text, title = "Error") {
  assert.deepEqual(await windowTexts(app, title), [text]);
  await press(app, title, "Return");
  await app.waitFor(`return document.activeElement?.closest("[data-content-cell]") && document.activeElement.tagName === "TEXTAREA"`);
}

let app;
let dir;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), "quillet-e2e-outside-"));
  app = await startApp({ env: ACCESSIBLE });
  await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
});

after(async () => {
  await app?.quit();
  rmSync(dir, { recursive: true, force: true });
});

describe("files from the outside world", () => {
  it("Open refuses a pipe and a device at once, with a message, and keeps the book", async () => {
    const pipe = join(dir, "pipe.qlt");
    execFileSync("mkfifo", [pipe]);
    await typeKeys(app, `Moje${ENTER}`);
    await rowsAre(app, ["Moje"]);
    await focusFirstRow(app);
    for (const path of [pipe, "/dev/zero"]) {
      await app.execute(`document.querySelector(".sr-announce").textContent = ""`);
      await typeKeys(app, ctrl("o"));
      await press(app, "Unsaved changes", "alt+o");
      await answerFileDialog(app, "Open", path);
      await alertSays(app, `Failed to open file: ${NOT_A_FILE}${path}`);
      await rowsAre(app, ["Moje"]);
      assert.equal(await app.execute(`return document.querySelector(".sr-announce").textContent`), "");
    }
  });

  it("a save onto a pipe or onto a file made read-only leaves the book unsaved and says so", async () => {
    const path = join(dir, "kniha.qlt");
    await focusFirstRow(app);
    await typeKeys(app, ctrl("s"));
    await answerFileDialog(app, "Save", path);
    await liveRegionSays(app, "Saved: kniha.qlt");
    await titleIs(app, `Untitled${TITLE_SUFFIX}`);
    const saved = readFileSync(path);

    // The file replaced by a pipe: nothing waits for a reader.
    rmSync(path);
    execFileSync("mkfifo", [path]);
    await app.execute(`document.querySelector(".sr-announce").textContent = ""`);
    await typeKeys(app, "!");
    await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
    await typeKeys(app, ctrl("s"));
    await alertSays(app, `Failed to save: ${NOT_A_FILE}${path}`);
    await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
    assert.ok(lstatSync(path).isFIFO());
    assert.equal(appWindows(app, "^Save$").length, 0, "no Save dialog");

    // A file the user made read-only in a folder they may write.
    rmSync(path);
    writeFileSync(path, saved);
    chmodSync(path, 0o444);
    await typeKeys(app, ctrl("s"));
    await alertSays(app, `Failed to save: The file is read-only: ${path}`);
    await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
    assert.deepEqual(readFileSync(path), saved);
    assert.equal(lstatSync(path).mode & 0o777, 0o444);
    assert.equal(await app.execute(`return document.querySelector(".sr-announce").textContent`), "");
  });

  it("a book opened through a link saves onto the link's target, and the link stays", async () => {
    const books = join(dir, "books");
    mkdirSync(books);
    const target = join(books, "cviceni.qlt");
    const link = join(dir, "odkaz.qlt");
    await focusFirstRow(app);
    await typeKeys(app, `${SHIFT}${CTRL}s${RELEASE}`);
    await answerFileDialog(app, "Save", target);
    await liveRegionSays(app, "Saved: cviceni.qlt");
    symlinkSync(target, link);

    await typeKeys(app, ctrl("n"));
    await rowsAre(app, []);
    await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
    await typeKeys(app, ctrl("o"));
    await answerFileDialog(app, "Open", link);
    await liveRegionSays(app, "Opened: Untitled");
    await rowsAre(app, ["Moje!"]);

    await app.execute(`document.querySelector(".sr-announce").textContent = ""`);
    await focusFirstRow(app);
    await typeKeys(app, "?");
    await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
    await typeKeys(app, ctrl("s"));
    await liveRegionSays(app, "Saved: odkaz.qlt");
    await titleIs(app, `Untitled${TITLE_SUFFIX}`);
    assert.equal(appWindows(app, "^Save$").length, 0, "no Save dialog");
    assert.ok(lstatSync(link).isSymbolicLink());
    assert.equal(readlinkSync(link), target);
    assert.match(bookJsonOf(target), /"data": "Moje!\?"/);
    assert.deepEqual(execFileSync("ls", ["-A", books], { encoding: "utf8" }).split("\n").filter(Boolean), ["cviceni.qlt"]);
  });

  it("a name typed without an extension gets the chosen format's, and replacing a file is asked first", async () => {
    const sheets = join(dir, "sheets");
    mkdirSync(sheets);
    await focusFirstRow(app);
    await typeKeys(app, `${SHIFT}${CTRL}s${RELEASE}`);
    await answerFileDialog(app, "Save", join(sheets, "worksheet"));
    await liveRegionSays(app, "Saved: worksheet.qlt");
    assert.match(bookJsonOf(join(sheets, "worksheet.qlt")), /"data": "Moje!\?"/);

    // An export as well.
    await app.click(await app.findElement("#ribbon-tab-book"));
    const brf = await app.execute(
      `return [...document.querySelectorAll(".ribbon__panel .ribbon-btn")].find((b) => b.querySelector(".ribbon-btn__label")?.textContent === "BRF")`,
    );
    await app.click(Object.values(brf)[0]);
    await answerFileDialog(app, "Save", join(sheets, "tisk"));
    await liveRegionSays(app, "BRF exported successfully");
    assert.ok(readFileSync(join(sheets, "tisk.brf")).length > 0);
    await app.click(await app.findElement("#ribbon-tab-home"));

    // The completed name is a file already: asked as for the typed one. Cancel
    // goes back to the dialog with the name as typed; Replace writes.
    await focusFirstRow(app);
    await typeKeys(app, "x");
    await titleIs(app, `Untitled*${TITLE_SUFFIX}`);
    await typeKeys(app, `${SHIFT}${CTRL}s${RELEASE}`);
    await typeInFileDialog(app, "Save", join(sheets, "worksheet"), "worksheet.qlt");
    const texts = await windowTexts(app, "worksheet.qlt");
    assert.ok(texts.some((t) => t.includes("worksheet.qlt")), JSON.stringify(texts));
    await press(app, "worksheet.qlt", "Escape");
    assert.match(bookJsonOf(join(sheets, "worksheet.qlt")), /"data": "Moje!\?"/);
    await answerFileDialog(app, "Save", null);
    await press(app, "worksheet.qlt", "Return");
    await liveRegionSays(app, "Saved: worksheet.qlt");
    assert.match(bookJsonOf(join(sheets, "worksheet.qlt")), /"data": "Moje!\?x"/);
    assert.deepEqual(execFileSync("ls", ["-A", sheets], { encoding: "utf8" }).split("\n").filter(Boolean), ["tisk.brf", "worksheet.qlt"]);
  });

  it("under a Czech interface a failed save tells the host's failure in Czech", async () => {
    const path = join(dir, "sheets", "worksheet.qlt");
    chmodSync(path, 0o444);
    const before = readFileSync(path);
    await app.execute(`localStorage.setItem("braille-locale", "cs"); location.reload();`);
    // The restored book replaces the placeholder's rows: keys go to the row shown after it.
    await app.waitFor(
      `return document.documentElement.lang === "cs" && performance.getEntriesByName("quillet:book-shown").length > 0 && document.activeElement?.tagName === "TEXTAREA"`,
      { timeout: 20000 },
    );
    await typeKeys(app, ctrl("s"));
    await alertSays(app, `Uložení se nezdařilo: Soubor je jen pro čtení: ${path}`, "Chyba");
    assert.deepEqual(readFileSync(path), before);
  });
});
