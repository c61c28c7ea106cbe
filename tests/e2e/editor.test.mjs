// The editor in the real application: typing rows with their braille, the
// editing keys, row-type keys with undo, saving and reopening a book through
// the native file dialogs, and copying rows to the clipboard.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import { answerFileDialog, pollUntil as waitUntil, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";
const ctrl = (key) => `${CTRL}${key}${RELEASE}`;


// The grid as the page shows it: type and text of every document row.
const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell]")]
  .map((c) => [c.getAttribute("data-item-type"), c.querySelector("textarea").value]);`;
const rowsAre = (app, expected) => app.waitFor(`${ROWS.replace("return ", "const r = ")}; return JSON.stringify(r) === ${JSON.stringify(JSON.stringify(expected))};`);
const rows = (app) => app.execute(ROWS);

/** The element WebDriver can type into: the focused text area. */
async function focused(app) {
  const el = await app.execute(`return document.activeElement`);
  return el;
}

async function typeKeys(app, text) {
  const el = await focused(app);
  await app.sendKeys(Object.values(el)[0], text);
}

describe("editor", () => {
  it("types rows with their braille, continues headings as text, reverts with Escape and undoes type keys", async () => {
    await withApp(async (app) => {
      // A first start focuses the first row of the grid.
      await app.waitFor(`return document.activeElement?.closest("[data-content-cell]") !== null && document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, `Ahoj${ENTER}`);
      await rowsAre(app, [["text", "Ahoj"]]);
      const braille = await app.waitFor(`
        const cell = document.querySelector(".editor-row:not(.editor-row--trailing) [data-braille-cell]");
        return cell && cell.textContent.length > 0 && cell.textContent;`);
      assert.match(braille, /^[\u2800-\u28ff]+$/);
      await app.waitFor(`return document.title.startsWith("Untitled*")`);

      // Ctrl+2 on the row makes a heading; Ctrl+Z undoes it.
      const FIRST = `document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell] textarea").focus()`;
      await typeKeys(app, ESCAPE);
      await app.execute(FIRST);
      await typeKeys(app, ctrl("2"));
      await rowsAre(app, [["heading2", "Ahoj"]]);
      await typeKeys(app, ctrl("z"));
      await rowsAre(app, [["text", "Ahoj"]]);
      await typeKeys(app, ctrl("1"));
      await rowsAre(app, [["heading1", "Ahoj"]]);

      // Enter on a heading opens it, a second Enter adds a text row below.
      await app.execute(FIRST);
      await typeKeys(app, `${ENTER}!${ENTER}`);
      await rowsAre(app, [["heading1", "Ahoj!"], ["text", ""]]);
      await typeKeys(app, `svet${ESCAPE}`);
      await rowsAre(app, [["heading1", "Ahoj!"], ["text", ""]]);
      // Escape reverted the text; one undo brings it back.
      await typeKeys(app, ctrl("z"));
      await rowsAre(app, [["heading1", "Ahoj!"], ["text", "svet"]]);
    });
  });

  it("saves with Ctrl+S through the save dialog, and the file reopens with the same rows", async () => {
    const dir = mkdtempSync(join(tmpdir(), "quillet-e2e-book-"));
    const path = join(dir, "kniha.qlt");
    try {
      await withApp(async (app) => {
        await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
        await typeKeys(app, `Jedna${ENTER}Dva <b>x</b>${ENTER}`);
        await rowsAre(app, [["text", "Jedna"], ["text", "Dva <b>x</b>"]]);
        await typeKeys(app, ctrl("s"));
        await answerFileDialog(app, "Save", path);
        await app.waitFor(`return document.querySelector(".sr-announce")?.textContent === "Saved: kniha.qlt"`);
        await app.waitFor(`return !document.title.includes("*")`);
        assert.ok(statSync(path).size > 0);

        await typeKeys(app, ctrl("n"));
        await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 0`);
        await app.execute(`document.querySelector("[data-content-cell] textarea").focus()`);
        await typeKeys(app, ctrl("o"));
        await answerFileDialog(app, "Open", path);
        await rowsAre(app, [["text", "Jedna"], ["text", "Dva <b>x</b>"]]);
        assert.equal(await app.execute(`return document.querySelector(".row-list b")`), null);
      });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("copies two selected rows to the clipboard as compact JSON", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, `a${ENTER}b${ENTER}`);
      await rowsAre(app, [["text", "a"], ["text", "b"]]);
      await typeKeys(app, ESCAPE);
      await app.click(await app.findElement(".editor-row:not(.editor-row--trailing) .editor-row__cell--handle"));
      const handles = await app.execute(`return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) .editor-row__cell--handle")]`);
      await app.execute(
        `arguments[0].dispatchEvent(new MouseEvent("click", { bubbles: true, shiftKey: true }))`,
        handles[1],
      );
      await app.waitFor(`return document.querySelectorAll(".editor-row--selected").length === 2`);
      await app.execute(`document.querySelector(".editor-area").focus()`);
      await typeKeys(app, ctrl("c"));
      await app.waitFor(`return document.querySelector(".sr-announce")?.textContent === "Copied 2 rows"`);
      const text = await waitUntil(async () => {
        const answer = await app.invoke("plugin:clipboard-manager|read_text", {});
        return answer.ok === '[{"type":"text","data":"a"},{"type":"text","data":"b"}]' ? answer.ok : null;
      }, "the clipboard text");
      assert.equal(text, '[{"type":"text","data":"a"},{"type":"text","data":"b"}]');
    });
  });

  it("shows the symbol palette over the whole window, panels included, and inserts from it into the row", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, "a");
      await typeKeys(app, `${CTRL} ${RELEASE}`);
      await app.waitFor(`return document.activeElement?.classList.contains("palette__input")`);
      // The editor area keeps its contents to its own box; the palette is not among them.
      const cover = await app.execute(`
        const box = document.querySelector(".palette__backdrop").getBoundingClientRect();
        const dialog = document.querySelector(".palette").getBoundingClientRect();
        const dock = document.querySelector(".panel-dock").getBoundingClientRect();
        const under = document.elementFromPoint(dock.left + dock.width / 2, dock.top + dock.height / 2);
        return [box.width === innerWidth && box.height === innerHeight, under?.classList.contains("palette__backdrop"), dialog.width > 0 && dialog.right <= innerWidth];`);
      assert.deepEqual(cover, [true, true, true]);
      await typeKeys(app, ENTER);
      await app.waitFor(`return !document.querySelector(".palette__backdrop") && document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, ENTER);
      await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 1`);
      const [[, text]] = await rows(app);
      assert.ok(text.length > 1 && text.startsWith("a"), text);
    });
  });
});
