// The editor's keys with real X11 key presses: after every undo and redo of a
// row command the focus is on a row where typing lands; Ctrl+Delete deletes the
// focused row; a cut content cell comes back with one undo; undo and redo work
// from the panels; and the shortcuts work on the Czech keyboard layout.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { withApp } from "./lib/app.mjs";
import { clickOn, mainWindow, press, typeText } from "./lib/x11input.mjs";

const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell]")]
  .map((c) => [c.getAttribute("data-item-type"), c.querySelector("textarea").value]);`;
const TEXTS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea")].map((t) => t.value);`;
const FOCUSED = `const a = document.activeElement;
  return a?.closest("[data-content-cell]") ? "the row " + JSON.stringify(a.value) : a && (a.getAttribute("aria-label") || a.className || a.tagName);`;
/** Sets `t` to the text of the row whose content has the focus, null when no row's content has it. */
const FOCUSED_ROW = `const a = document.activeElement;
  const t = a?.tagName === "TEXTAREA" && a.closest(".editor-row [data-content-cell]") ? a.value : null;`;

async function textsAre(app, expected, what) {
  await app
    .waitFor(`${TEXTS.replace("return ", "const t = ")} return JSON.stringify(t) === ${JSON.stringify(JSON.stringify(expected))};`, { timeout: 5000 })
    .catch(async () => assert.fail(`${what}: the rows are ${JSON.stringify(await app.execute(TEXTS))}, not ${JSON.stringify(expected)}`));
}

/** Waits until a row's content has the focus (the row reading `text`, when given). */
async function focusInRow(app, text, what) {
  const wanted = text === undefined ? "t !== null" : `t === ${JSON.stringify(text)}`;
  await app
    .waitFor(`${FOCUSED_ROW} return ${wanted};`, { timeout: 5000 })
    .catch(async () => assert.fail(`${what}: the focus is on ${await app.execute(FOCUSED)}, not ${text === undefined ? "in a row" : `in the row ${JSON.stringify(text)}`}`));
}

/** Marks the first row that reads `text` (its element `css`) for a click. */
async function markRow(app, text, css) {
  const found = await app.execute(
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target");
     const row = [...document.querySelectorAll(".editor-row:not(.editor-row--trailing)")].find((r) => r.querySelector("[data-content-cell] textarea")?.value === arguments[0]);
     row?.querySelector(arguments[1])?.setAttribute("data-e2e-target", "");
     return !!row;`,
    text,
    css,
  );
  assert.ok(found, `the row ${JSON.stringify(text)}`);
}

/**
 * Gives the content of the row that reads `text` the focus, not editing it: a
 * click, unless it has the focus already (a click there would begin editing).
 */
async function clickRow(app, main, text) {
  if (await app.execute(`${FOCUSED_ROW} return t === arguments[0] && document.activeElement.readOnly;`, text)) return;
  await markRow(app, text, "[data-content-cell] textarea");
  await clickOn(app, main, "[data-e2e-target]");
  await focusInRow(app, text, `a click on the row ${JSON.stringify(text)}`);
}

/** Clicks the handle of the row that reads `text`, which selects it. */
async function clickHandle(app, main, text) {
  await markRow(app, text, ".editor-row__cell--handle");
  await clickOn(app, main, "[data-e2e-target]");
  await app.waitFor(`return document.querySelector("[data-e2e-target]")?.closest(".editor-row")?.classList.contains("editor-row--selected")`, { timeout: 5000 });
}

/** Types a word where the focus is and checks that it landed in a row; Escape then reverts it. */
async function typeLands(app, word, what) {
  typeText(word);
  await app
    .waitFor(`${TEXTS.replace("return ", "const t = ")} return t.some((text) => text.includes(${JSON.stringify(word)}));`, { timeout: 5000 })
    .catch(async () => assert.fail(`${what}: "${word}" is in no row; the focus is on ${await app.execute(FOCUSED)}`));
  press("Escape");
  await app.waitFor(`${TEXTS.replace("return ", "const t = ")} return !t.some((text) => text.includes(${JSON.stringify(word)}));`, { timeout: 5000 });
}

/** Types the rows of a fresh book and leaves the focus on the content of the row `at` (not being edited). */
async function freshRows(app, texts, at) {
  await app.waitFor(`return document.activeElement?.closest(".editor-row--trailing") !== null`);
  for (const t of texts) {
    typeText(t);
    press("Return");
  }
  await textsAre(app, texts, "the typed rows");
  // Up from the trailing row being edited leaves it; each Up then goes a row higher.
  for (let i = texts.length; i > at; i--) press("Up");
  await focusInRow(app, texts[at], "the rows typed");
}

test("after the undo and the redo of each row command, typing lands in the row the step changed", async () => {
  await withApp(async (app) => {
    const main = await mainWindow(app);
    await freshRows(app, ["alfa", "beta", "gama"], 1);
    const onRow = (text) => () => clickRow(app, main, text);
    const onHandle = (text) => () => clickHandle(app, main, text);
    const type2 = `${ROWS.replace("return ", "const r = ")} return r[1][0] === "heading2";`;

    // Each command from the row it starts on, the rows before and after it (the
    // rows after one are the rows before the next), and the row that has the
    // focus after its undo and after its redo.
    const cases = [
      { name: "Ctrl+Down", from: onRow("beta"), keys: ["ctrl+Down"], after: ["alfa", "gama", "beta"], undone: "beta", redone: "beta" },
      { name: "Ctrl+Up", from: onRow("beta"), keys: ["ctrl+Up"], after: ["alfa", "beta", "gama"], undone: "beta", redone: "beta" },
      { name: "Ctrl+2", from: onRow("beta"), keys: ["ctrl+2"], after: ["alfa", "beta", "gama"], undone: "beta", redone: "beta", done: type2 },
      // Insert starts editing the new row; Escape leaves it, empty.
      { name: "Insert", from: onRow("beta"), keys: ["Insert", "Escape"], after: ["alfa", "beta", "", "gama"], undone: "gama", redone: "" },
      { name: "Ctrl+Delete", from: onRow(""), keys: ["ctrl+Delete"], after: ["alfa", "beta", "gama"], undone: "", redone: "gama" },
      { name: "Ctrl+V of a copied row", from: onHandle("alfa"), keys: ["ctrl+c", "ctrl+v"], after: ["alfa", "alfa", "beta", "gama"], undone: "beta", redone: "alfa" },
      { name: "Ctrl+X of a selected row", from: onHandle("beta"), keys: ["ctrl+x"], after: ["alfa", "alfa", "gama"], undone: "beta", redone: "gama" },
    ];

    let before = ["alfa", "beta", "gama"];
    let n = 0;
    const act = async (c, what) => {
      await c.from();
      for (const key of c.keys) {
        press(key);
        // Insert's new row is being edited before Escape leaves it.
        if (key === "Insert") await focusInRow(app, "", what);
      }
      await textsAre(app, c.after, what);
      if (c.done) await app.waitFor(c.done, { timeout: 5000 });
    };
    for (const c of cases) {
      n++;
      await act(c, c.name);
      press("ctrl+z");
      await textsAre(app, before, `${c.name} undone`);
      if (c.done) await app.waitFor(`return !(() => { ${c.done} })()`, { timeout: 5000 });
      await focusInRow(app, c.undone, `${c.name} undone`);
      await typeLands(app, `u${n}x`, `${c.name} undone`);

      // The redo, right after an undo of the command made again.
      await act(c, `${c.name} again`);
      press("ctrl+z");
      await textsAre(app, before, `${c.name} again, undone`);
      press("ctrl+y");
      await textsAre(app, c.after, `${c.name} redone`);
      if (c.done) await app.waitFor(c.done, { timeout: 5000 });
      await focusInRow(app, c.redone, `${c.name} redone`);
      await typeLands(app, `r${n}x`, `${c.name} redone`);
      before = c.after;
    }
  });
});

test("Ctrl+Delete deletes the focused row that is not being edited, from its content or its type", async () => {
  await withApp(async (app) => {
    await mainWindow(app);
    await freshRows(app, ["alfa", "beta", "gama"], 1);
    press("ctrl+Delete");
    await textsAre(app, ["alfa", "gama"], "Ctrl+Delete in the content");
    await focusInRow(app, "gama", "Ctrl+Delete in the content");
    press("Left");
    await app.waitFor(`return document.activeElement?.closest("[data-type-cell]") !== null`);
    press("ctrl+Delete");
    await textsAre(app, ["alfa"], "Ctrl+Delete in the type cell");
    await focusInRow(app, "alfa", "Ctrl+Delete in the type cell");
    await typeLands(app, "slovo", "Ctrl+Delete in the type cell");
  });
});

test("Ctrl+X on a content cell cuts its text as one step, which undo takes back and redo takes again", async () => {
  await withApp(async (app) => {
    await mainWindow(app);
    await freshRows(app, ["alfa", "beta"], 1);
    press("ctrl+x");
    await textsAre(app, ["alfa", ""], "beta cut");
    assert.deepEqual(await app.invoke("plugin:clipboard-manager|read_text"), { ok: "beta" });
    press("ctrl+z");
    await textsAre(app, ["alfa", "beta"], "the cut undone");
    await focusInRow(app, "beta", "the cut undone");
    press("ctrl+y");
    await textsAre(app, ["alfa", ""], "the cut redone");
    await focusInRow(app, "", "the cut redone");
    await typeLands(app, "slovo", "the cut redone");
  });
});

test("Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo an applied proposal from the Assistant panel, but not in a text field", async () => {
  await withApp(async (app) => {
    const main = await mainWindow(app);
    await freshRows(app, ["první"], 0);
    // A proposal in the panel, as a local OCR run leaves one.
    const pushed = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__quilletAssistant().then(({ assistantSession }) => {
         assistantSession.pushLocalProposal("Doplň", "propose_rows",
           { summary: "Dva řádky", operations: [{ op: "insert", index: 1, rows: [{ type: "text", data: "druhý" }, { type: "text", data: "třetí" }] }] }, "test");
         return "ok";
       }).then(done, (e) => done(String(e)));`,
    );
    assert.equal(pushed, "ok");
    await clickOn(app, main, '[role="tab"][aria-label="Assistant"]');
    // Shown by the user, the unconfigured panel opens its settings by itself.
    await app.waitFor(`return document.querySelector("dialog.assistant-settings") !== null`, { timeout: 10000 });
    press("Escape");
    await app.waitFor(`return document.querySelector("dialog.assistant-settings") === null && document.querySelector(".proposal__btn--apply") !== null`);

    const applied = ["první", "druhý", "třetí"];
    await clickOn(app, main, ".proposal__btn--apply");
    await textsAre(app, applied, "the proposal applied");
    await app.waitFor(`return document.querySelector(".proposal__status")?.textContent === "Applied · undo with Ctrl+Z"`);
    press("ctrl+z");
    await textsAre(app, ["první"], "Ctrl+Z right after Apply");
    await focusInRow(app, "první", "Ctrl+Z right after Apply");

    // Elsewhere in the panel they undo and redo the book.
    await clickOn(app, main, ".assistant__messages");
    press("ctrl+shift+z");
    await textsAre(app, applied, "Ctrl+Shift+Z in the panel");
    await focusInRow(app, "druhý", "Ctrl+Shift+Z in the panel");
    await clickOn(app, main, ".assistant__messages");
    press("ctrl+z");
    await textsAre(app, ["první"], "Ctrl+Z in the panel");
    await clickOn(app, main, ".assistant__messages");
    press("ctrl+y");
    await textsAre(app, applied, "Ctrl+Y in the panel");
    await focusInRow(app, "druhý", "Ctrl+Y in the panel");
    await typeLands(app, "slovo", "Ctrl+Y in the panel");

    // In a text field Ctrl+Z is the field's own: the book's author in the Properties panel.
    press("F4");
    await app.waitFor(`return document.querySelector(".props-panel") !== null`);
    await app.execute(
      `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target");
       [...document.querySelectorAll(".props-panel__field")].find((f) => f.textContent.startsWith("Author")).querySelector("input").setAttribute("data-e2e-target", "");`,
    );
    await clickOn(app, main, "[data-e2e-target]");
    await app.waitFor(`return document.activeElement?.hasAttribute("data-e2e-target")`);
    typeText("Novak");
    await app.waitFor(`return document.activeElement.value === "Novak"`);
    press("ctrl+z");
    // Keys come in order: once the next one is in the field, Ctrl+Z has been heard.
    typeText("x");
    await app.waitFor(`return document.activeElement.hasAttribute("data-e2e-target") && document.activeElement.value.endsWith("x")`, { timeout: 5000 });
    await textsAre(app, applied, "Ctrl+Z in a text field");
  });
});

/**
 * Runs `fn` with the display's keyboard set to the Czech layout, and puts the
 * layout back after. Called with the app running: a virtual display left with
 * no client resets its keyboard.
 */
async function withCzechLayout(fn) {
  const layout = () => execFileSync("setxkbmap", ["-query"], { encoding: "utf8" }).match(/^layout:\s*(\S+)/m)?.[1];
  const before = layout() ?? "us";
  execFileSync("setxkbmap", ["cz"]);
  try {
    assert.equal(layout(), "cz", "the display's keyboard layout");
    return await fn();
  } finally {
    execFileSync("setxkbmap", [before]);
  }
}

test("on the Czech layout the row-type keys are the keys marked with the digits, Shift or not, and Ctrl+Z and Ctrl+Y the keys marked Z and Y", async () => {
  await withApp(async (app) => {
    await mainWindow(app);
    await withCzechLayout(async () => {
      await freshRows(app, ["alfa", "beta"], 0);
      const typeIs = (type, what) =>
        app
          .waitFor(`${ROWS.replace("return ", "const r = ")} return r[0][0] === ${JSON.stringify(type)};`, { timeout: 5000 })
          .catch(async () => assert.fail(`${what}: the row is of the type ${(await app.execute(ROWS))[0][0]}, not ${type}`));
      // The digit keys type + ě š č … ř é; the digits need Shift.
      const cases = [
        ["ctrl+plus", "heading1", "Ctrl with the key marked 1"],
        ["ctrl+2", "heading2", "Ctrl+Shift with the key marked 2"],
        ["ctrl+scaron", "heading3", "Ctrl with the key marked 3"],
        ["ctrl+eacute", "text", "Ctrl with the key marked 0"],
      ];
      for (const [key, type, what] of cases) {
        press(key);
        await typeIs(type, what);
        await focusInRow(app, "alfa", what);
      }
      // Letters go by the character: Ctrl+Z is the key marked Z (where Y is on other layouts).
      await app.execute(`window.__e2eLetters = []; addEventListener("keydown", (e) => e.ctrlKey && /^Key/.test(e.code) && window.__e2eLetters.push(e.key + " " + e.code), true);`);
      press("ctrl+z");
      await typeIs("heading3", "Ctrl+Z");
      press("ctrl+y");
      await typeIs("text", "Ctrl+Y");
      assert.deepEqual(await app.execute(`return window.__e2eLetters`), ["z KeyY", "y KeyZ"], "the keys pressed, as the page heard them");
      await focusInRow(app, "alfa", "Ctrl+Y");
      await typeLands(app, "slovo", "the row-type keys");
      // The ribbon still names the key by its digit.
      assert.equal(await app.execute(`return [...document.querySelectorAll(".ribbon-btn")].find((b) => b.textContent === "H1")?.title`), "Heading 1 row (Ctrl+1)");
    });
  });
});
