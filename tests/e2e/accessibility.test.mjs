// The application as a screen reader meets it: what reaches the accessibility
// bus while the user types, moves through the grid and the docks and imports
// a page, with real key presses (xdotool) in the real window.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { answerFileDialog, appWindows, pollUntil, repoRoot, startApp } from "./lib/app.mjs";
import { accessibleDesktop, accessibleTree, findAccessible, listenAccessibility } from "./lib/atspi.mjs";

const PAGE_IMAGE = join(repoRoot, "tests/e2e/fixtures/czech_lines_turned.png");
const EVENTS = ["object:children-changed", "object:state-changed:focused"];

const focusedEvent = (e) => e.type === "object:state-changed:focused" && e.detail1 === 1;
/** A message added to a polite live region, as a screen reader hears it. */
const spokenEvent = (e) => e.type === "object:children-changed:add" && e.source?.attributes?.["container-live"] === "polite";
const spokenText = (e) => e.data?.text ?? e.data?.name;
const typeCell = (name) => (s) => s.attributes?.haspopup === "listbox" && s.name === name;

describe("what a screen reader meets", () => {
  let app;
  let bus;
  let window;
  // Events from here on answer the last key press.
  let since = 0;

  const focusWindow = () => execFileSync("xdotool", ["windowfocus", "--sync", window]);
  const key = (...keys) => {
    since = bus.events.length;
    execFileSync("xdotool", ["key", "--clearmodifiers", ...keys]);
  };
  const type = (text) => execFileSync("xdotool", ["type", "--delay", "30", text]);
  const focus = (css) => app.execute(`document.querySelector(${JSON.stringify(css)}).focus()`);
  const activeIn = (css) => app.execute(`return !!document.activeElement?.closest(${JSON.stringify(css)})`);

  const said = (from = 0) => bus.events.filter((e, i) => i >= from && spokenEvent(e)).map(spokenText);
  /** Waits until the message is spoken, after the event at `from` when given. */
  const spoken = (text, from = 0) =>
    bus.waitFor((e) => bus.events.indexOf(e) >= from && spokenEvent(e) && spokenText(e) === text, `"${text}" spoken`);
  const focusMoves = (pred, what) => bus.waitFor((e) => bus.events.indexOf(e) >= since && focusedEvent(e) && pred(e.source ?? {}), `the focus on ${what}`);

  // The listener reads the objects once and keeps their names: the web view sends
  // no event when a name changes, so changed objects are read afresh by a new one.
  async function listenAfresh() {
    await bus.stop();
    bus = await listenAccessibility(app, EVENTS);
    since = 0;
  }

  before(async () => {
    app = await startApp(accessibleDesktop());
    await app.findElement(".row-list");
    window = appWindows(app, "Quillet", { visibleOnly: true })[0];
    bus = await listenAccessibility(app, EVENTS);
    focusWindow();
    // Two rows, "one" and "two", and the trailing row below them.
    await focus("[data-content-cell] textarea");
    type("one");
    key("Return");
    type("two");
    key("Return");
    key("Escape");
    await app.waitFor(`return document.querySelectorAll("[data-content-cell]").length === 3`);
  });
  after(async () => {
    await bus?.stop();
    await app?.quit();
  });

  test("each announcement reaches the bus once, and a repeated one again", async () => {
    const start = bus.events.length;
    key("Up");
    await app.waitFor(`return document.activeElement?.closest("[data-content-cell]")?.textContent.includes("two")`);
    key("ctrl+2");
    await spoken("Type: Heading 2");
    key("ctrl+Up");
    await spoken("Moved up");
    key("ctrl+z");
    await spoken("Undone");
    key("ctrl+z");
    await pollUntil(() => said(start).filter((text) => text === "Undone").length === 2, "Undone spoken twice");
    key("F9");
    await spoken("Documents panel hidden");
    key("F9");
    await spoken("Documents panel shown");
    assert.deepEqual(said(start), ["Type: Heading 2", "Moved up", "Undone", "Undone", "Documents panel hidden", "Documents panel shown"]);
    // The region's text is the last message, as before.
    assert.equal(await app.execute(`return document.querySelector(".braille-editor > .sr-announce").textContent`), "Documents panel shown");
  });

  test("the type cell is named by its row's type; its field keeps its own name", async () => {
    await focus("[data-content-cell] textarea");
    key("ctrl+2");
    await app.waitFor(`return document.querySelector("[data-type-cell]").getAttribute("data-item-type") === "heading2"`);
    await listenAfresh();
    key("Left");
    await focusMoves(typeCell("Heading 2"), "the first row's type cell");
    key("Down");
    await focusMoves(typeCell("Text"), "the second row's type cell");
    key("F2");
    await focusMoves((s) => s.role === "entry" && s.name === "Row type", "the type field");
    key("Escape");
    await app.waitFor(`return document.activeElement?.hasAttribute("data-type-cell")`);
  });

  const trailing = ".row-list__end [data-content-cell] textarea";
  for (const [how, start] of [
    ["reading", () => focus(trailing)],
    ["editing", async () => (await focus(trailing), key("F2"), app.waitFor(`return !document.querySelector(${JSON.stringify(trailing)}).readOnly`))],
  ]) {
    test(`Tab from the grid's last cell (${how}) moves on to the right dock, Shift+Tab comes back`, async () => {
      await start();
      key("Tab");
      await focusMoves((s) => s.name === "Resize right panel", "the right dock");
      assert.ok(await activeIn(".panel-dock--right"));
      key("shift+Tab");
      await focusMoves((s) => s.role === "entry" && s.name === "Row 3, Text", "the trailing row");
      assert.ok(await activeIn(".row-list"));
    });
  }

  test("Shift+Tab moves back a cell inside the grid, and from its first cell to the left dock", async () => {
    const row = await app.execute(`const cell = document.querySelectorAll("[data-content-cell]")[1];
      cell.querySelector("textarea").focus();
      return cell.getAttribute("data-content-cell");`);
    key("shift+Tab");
    await app.waitFor(`return document.activeElement?.getAttribute("data-type-cell") === ${JSON.stringify(row)}`);
    await focus("[data-type-cell]");
    key("shift+Tab");
    await focusMoves((s) => s.name === "Resize left panel", "the left dock");
    assert.ok(await activeIn(".panel-dock--left"));
  });

  test("only the shown tab of a dock is selected while the focus is in it", async () => {
    key("F10");
    await app.waitFor(`return document.querySelector("#panel-tab-left-structure")?.getAttribute("aria-selected") === "true"`);
    await focus('#panel-content-left :is(button, [tabindex="0"])');
    await app.waitFor(`return !!document.activeElement?.closest("#panel-content-left")`);
    const [strip] = findAccessible(await accessibleTree(app), (n) => n.role === "page tab list" && n.name === "Left panels");
    const tabs = (strip.children ?? []).filter((n) => n.role === "page tab");
    assert.deepEqual(
      tabs.map((t) => [t.name, t.states.includes("selected")]),
      [
        ["Documents", false],
        ["Structure", true],
      ],
    );
  });

  test("the pages panel's count is spoken when the pages change", async () => {
    key("F6");
    await app.waitFor(`return !!document.querySelector(".pages-panel__count")`);
    await focus("[data-content-cell] textarea");
    const start = bus.events.length;
    key("ctrl+Return");
    const count = await bus.waitFor(
      (e) => bus.events.indexOf(e) >= start && spokenEvent(e) && /^2 pages · /.test(spokenText(e) ?? ""),
      "the new page count spoken",
      30000,
    );
    assert.equal(spokenText(count), await app.execute(`return document.querySelector(".pages-panel__count").textContent`));
    key("ctrl+z");
    key("F6");
    await app.waitFor(`return !document.querySelector(".pages-panel__count")`);
  });

  describe("import", () => {
    const tasks = () =>
      app.executeAsync(`const done = arguments[0];
        window.__quilletImport().then((imp) => done(imp.importSession.pages.value[0].tasks.map((t) => t.rect)));`);
    const overlay = (s) => s.attributes?.["xml-roles"] === "application" && s.name === "Task rectangles";

    before(async () => {
      await app.click(await app.findElement('.ribbon-btn[aria-label^="Import scanned pages"]'));
      await app.findElement("dialog.import-dialog[open]");
      await listenAfresh();
    });

    test("after the native file chooser the focus is on the new page in the list", async () => {
      await focus(".import-dialog__source");
      key("Return");
      await answerFileDialog(app, "Open", PAGE_IMAGE);
      focusWindow();
      await focusMoves((s) => s.role === "list box" && s.name === "Pages", "the page list");
      assert.ok(await activeIn(".import-pages"));
      assert.equal(await app.execute(`return document.querySelector(".import-pages__item--selected .import-pages__name")?.textContent`), "czech_lines_turned");
    });

    test("the task rectangles are reached with Tab and take the arrow keys and Delete", async () => {
      await focus(".import-canvas__tools button:last-of-type");
      key("Return");
      await focusMoves(overlay, "the task rectangles");
      key("shift+Tab");
      await app.waitFor(`return document.activeElement?.textContent === "+ Task"`);
      key("Tab");
      await focusMoves(overlay, "the task rectangles");

      const [[x, y, w, h]] = await tasks();
      for (const [keys, expected] of [
        ["Right", [x + 10, y, w, h]],
        ["shift+Down", [x + 10, y, w, h + 10]],
        ["ctrl+Left", [x + 9, y, w, h + 10]],
      ]) {
        key(keys);
        await pollUntil(async () => JSON.stringify(await tasks()) === JSON.stringify([expected]), `${keys} gives ${expected}`);
      }
      key("Delete");
      await pollUntil(async () => (await tasks()).length === 0, "the task removed");
    });

    test("the dialog's status line and what it made are spoken", async () => {
      // Each text is read as it comes, before the next one replaces it.
      let from = bus.events.length;
      await app.click(await app.findElement(".import-canvas__tools button:last-of-type"));
      await spoken("1 page, 1 task", from);
      from = bus.events.length;
      await app.click(await app.findElement('[aria-label="Remove task"]'));
      await spoken("1 page, 0 tasks", from);
      await focus(".import-dialog__bar .print-dialog__btn--ok");
      key("Return");
      const box = await pollUntil(() => appWindows(app, "^Create documents$", { visibleOnly: true })[0], "the question");
      execFileSync("xdotool", ["windowfocus", "--sync", box]);
      key("Return");
      await spoken("Created 1 document from 1 page");
    });
  });
});
