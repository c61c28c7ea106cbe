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
    await focusMoves((s) => s.role === "push button" && s.name === "Add comment", "the first row's comment button");
    key("shift+Tab");
    await focusMoves((s) => s.name === "Resize left panel", "the left dock");
    assert.ok(await activeIn(".panel-dock--left"));
  });

  test("every row's comment is reached by Tab and the arrows and opened by Shift+F2, in a dialog named for its row", async () => {
    const comment = (s) => s.role === "push button" && s.name === "Add comment";
    const field = (s) => s.name === "Comment" && s.states?.includes("editable");
    // From the first row's last cell, Tab goes on to the second row's comment.
    await app.execute(`document.querySelectorAll("[data-braille-cell]")[0].focus()`);
    key("Tab");
    await focusMoves(comment, "the second row's comment button");
    assert.equal(await app.execute(`return document.activeElement.getAttribute("data-comment-cell") === document.querySelectorAll("[data-content-cell]")[1].getAttribute("data-content-cell")`), true);
    key("Return");
    await focusMoves(field, "the comment field");
    const [dialog] = findAccessible(await accessibleTree(app), (n) => n.role === "dialog");
    assert.equal(dialog?.name, "Comment on row 2");
    assert.deepEqual(findAccessible(dialog, field).map((n) => n.name), ["Comment"]);
    key("Escape");
    await focusMoves(comment, "the comment button again");
    // Down from the last row's comment is the trailing row's type cell, which has none; Left from a type cell is its comment.
    key("Down");
    await focusMoves(typeCell("Text"), "the trailing row's type cell");
    key("Up");
    await focusMoves(typeCell("Text"), "the second row's type cell");
    key("Left");
    await focusMoves(comment, "the second row's comment button");
    key("Up");
    await focusMoves(comment, "the first row's comment button");
    // Shift+F2 on a row's text opens that row's comment.
    key("Right");
    key("Right");
    await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
    key("shift+F2");
    await focusMoves(field, "the comment field");
    assert.equal(findAccessible(await accessibleTree(app), (n) => n.role === "dialog")[0]?.name, "Comment on row 1");
    key("Escape");
    await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA" && !document.querySelector("dialog[open]")`);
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

  test("the panels' controls are named in words, without their glyphs or the texts of the controls inside them", async () => {
    key("F6");
    await app.waitFor(`return !!document.querySelector(".pages-panel__modes")`);
    let tree = await accessibleTree(app);
    const [modes] = findAccessible(tree, (n) => n.name === "Preview content");
    assert.deepEqual(
      findAccessible(modes, (n) => n.role === "toggle button").map((n) => n.name),
      ["Dots and letters (as printed)", "Dots only", "Letters only"],
    );
    assert.deepEqual(findAccessible(tree, (n) => n.role === "push button" && /^Export PDF$|📑/.test(n.name)).map((n) => n.name), ["Export PDF"]);
    // Each outline entry by its label and what its count counts.
    const [outline] = findAccessible(tree, (n) => n.role === "tree" && n.name === "Document structure");
    const entries = await app.execute(`return [...document.querySelectorAll(".outline__row")].map((row) => {
      const count = row.querySelector(".outline__count")?.textContent;
      const label = row.querySelector(".outline__label").textContent;
      return count ? label + ", " + count + (count === "1" ? " row" : " rows") : label;
    })`);
    assert.ok(entries.some((e) => /, \d+ rows?$/.test(e)), JSON.stringify(entries));
    assert.deepEqual(findAccessible(outline, (n) => n.role === "tree item").map((n) => n.name), entries);
    await app.execute(`document.getElementById("panel-tab-right-source").click()`);
    await app.waitFor(`return !!document.querySelector(".source-panel__toolbar")`);
    tree = await accessibleTree(app);
    const [sourceTools] = findAccessible(tree, (n) => n.name === "Source image actions");
    assert.equal(findAccessible(sourceTools, (n) => n.role === "push button")[0]?.name, "Add…");
    key("F6");
    await app.waitFor(`return !document.querySelector(".pages-panel__modes")`);
    key("F4");
    await app.waitFor(`return !!document.querySelector(".props-panel__run")`);
    tree = await accessibleTree(app);
    assert.deepEqual(findAccessible(tree, (n) => n.role === "push button" && /Run/.test(n.name)).map((n) => n.name), ["Run"]);
    key("F4");
    await app.waitFor(`return !document.querySelector(".props-panel__run")`);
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

      // Where the keys left a rectangle is said once they are let go.
      const saidOf = ([left, top, width, height]) => `Task 1: left ${left}, top ${top}, width ${width}, height ${height}`;
      const [[x, y, w, h]] = await tasks();
      for (const [keys, expected] of [
        ["Right", [x + 10, y, w, h]],
        ["shift+Down", [x + 10, y, w, h + 10]],
        ["ctrl+Left", [x + 9, y, w, h + 10]],
      ]) {
        key(keys);
        await pollUntil(async () => JSON.stringify(await tasks()) === JSON.stringify([expected]), `${keys} gives ${expected}`);
        await spoken(saidOf(expected), since);
      }
      // A held key moves it with every repeat, and it is said once, where it stopped.
      since = bus.events.length;
      execFileSync("xdotool", ["keydown", "Right"]);
      await pollUntil(async () => (await tasks())[0][0] >= x + 9 + 30, "the rectangle moving with the held key");
      execFileSync("xdotool", ["keyup", "Right"]);
      const stopped = await bus.waitFor((e) => bus.events.indexOf(e) >= since && spokenEvent(e) && /^Task 1:/.test(spokenText(e)), "where it stopped, said");
      assert.equal(spokenText(stopped), saidOf((await tasks())[0]));
      assert.equal(said(since).filter((text) => /^Task 1:/.test(text)).length, 1);
      key("Delete");
      await pollUntil(async () => (await tasks()).length === 0, "the task removed");
    });

    test("a page and a task are named by what they are, not by the controls inside them", async () => {
      await app.click(await app.findElement(".import-canvas__tools button:last-of-type"));
      await pollUntil(async () => (await tasks()).length === 1, "a task");
      const tree = await accessibleTree(app);
      const options = (list) => findAccessible(findAccessible(tree, (n) => n.role === "list box" && n.name === list)[0], (n) => n.role === "list item").map((n) => n.name);
      assert.deepEqual(options("Pages"), ["Page 1: czech_lines_turned, 1 task"]);
      assert.deepEqual(options("Tasks"), ["Task 1"]);
      assert.ok(findAccessible(tree, (n) => n.role === "push button" && n.name === "Create documents").length === 1);
      await app.click(await app.findElement('[aria-label="Remove task"]'));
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
