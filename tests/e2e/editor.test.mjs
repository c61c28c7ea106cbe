// The editor in the real application: typing rows with their braille, the
// editing keys, row-type keys with undo, saving and reopening a book through
// the native file dialogs, copying rows to the clipboard, and the light rows a
// scroll brings near, which look like the full rows that replace them.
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

/** Fills the fresh document with `list` (rows as the clipboard holds them), pasted after a first row. */
async function pasteRows(app, list) {
  await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
  await typeKeys(app, `start${ENTER}${ESCAPE}`);
  await app.waitFor(`return document.querySelectorAll(".editor-row:not(.editor-row--trailing)").length === 1`);
  const written = await app.invoke("plugin:clipboard-manager|write_text", { text: JSON.stringify(list) });
  assert.equal(written.error, undefined);
  await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) .editor-row__cell--handle").click();
    document.querySelector(".editor-area").focus();`);
  await typeKeys(app, ctrl("v"));
  // The grid holds only the rows near the view; it tells how many it has.
  await app.waitFor(`return document.querySelector(".row-list")?.getAttribute("aria-rowcount") === "${list.length + 1}"`, { timeout: 60000 });
}

// How a row looks: its height, and where it shows its texts and comment button,
// relative to the row in whole pixels, in which font and colour. A light row
// holds its texts in its cells, a full row in its editors; the type name's
// baseline is read off an empty box set on it.
const ROW_LOOK = `
  const look = (id) => {
    const content = document.querySelector('[data-content-cell="' + id + '"]');
    if (!content) return null;
    const tr = content.closest("tr");
    const row = tr.getBoundingClientRect();
    const at = (b) => [b.left - row.left, b.top - row.top, b.width, b.height].map(Math.round);
    const textAt = (el) => { const r = document.createRange(); r.selectNodeContents(el); return at(r.getBoundingClientRect()); };
    const text = content.querySelector(".te__view");
    const braille = document.querySelector('[data-braille-cell="' + id + '"]');
    const name = tr.querySelector(".type-cell__text, .type-cell__input");
    const label = name && (name.value ?? name.textContent);
    let type = null;
    if (label) {
      const box = name.getBoundingClientRect();
      // An empty box on the name's first line marks its baseline; a field takes
      // no children, so a copy of it stands on a line of no height of its own.
      const mark = document.createElement("span");
      mark.style.cssText = "display: inline-block; width: 0; height: 0; vertical-align: baseline";
      let copy = null;
      if (name.tagName === "INPUT") {
        const line = document.createElement("div");
        line.style.cssText = "position: absolute; font-size: 0; line-height: 0";
        copy = name.cloneNode();
        copy.style.verticalAlign = "baseline";
        line.append(copy, mark);
        name.after(line);
      } else name.append(mark);
      const base = Math.round(box.top + mark.getBoundingClientRect().bottom - (copy ?? name).getBoundingClientRect().top - row.top);
      (copy ? mark.parentElement : mark).remove();
      const [left, top] = at(box);
      type = { label, left, top, base, font: getComputedStyle(name).font, color: getComputedStyle(name).color };
    }
    const button = tr.querySelector(".editor-row__cell--comment button");
    const style = (el) => getComputedStyle(el).font + " " + getComputedStyle(el).color;
    return {
      light: tr.hasAttribute("data-light-row"), kind: content.getAttribute("data-item-type"), height: Math.round(row.height),
      text: textAt(text), textStyle: style(text), braille: textAt(braille), brailleStyle: style(braille),
      comment: at(button.getBoundingClientRect()), noted: button.classList.contains("comment-circle--active"), type,
    };
  };`;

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

  it("shows the rows coming near during a scroll as light rows that look like the full rows replacing them", async () => {
    const words = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů".split(" ");
    const kinds = ["heading1", "heading2", "heading3", "text", "text", "text"];
    // Rows of each kind, some of them long enough to wrap, some with a comment.
    const list = Array.from({ length: 200 }, (_, i) => ({
      type: kinds[i % kinds.length],
      data: Array.from({ length: 2 + (i % 9) * 2 }, (_, k) => words[(i + k * 5) % words.length]).join(" ") + ".",
      ...(i % 7 === 3 ? { comment: "poznámka" } : {}),
    }));
    await withApp(async (app) => {
      await pasteRows(app, list);
      // At rest the rows of the first block are full and the others far away.
      await app.waitFor(`return document.querySelector("tr[data-light-row]") === null`);
      // 400 px a frame until the second block reaches the top of the view; the
      // light rows about the view are read in the frame that handles the last step.
      const light = await app.executeAsync(`const done = arguments[0]; ${ROW_LOOK}
        const area = document.querySelector(".editor-area");
        const second = document.querySelectorAll(".row-list > tbody.row-list__block")[1];
        let steps = 0;
        const step = () => {
          const view = area.getBoundingClientRect();
          if (second.getBoundingClientRect().top > view.top && steps++ < 100) {
            area.scrollTop += 400;
            requestAnimationFrame(step);
            return;
          }
          const seen = {};
          for (const tr of document.querySelectorAll("tr[data-light-row]")) {
            const box = tr.getBoundingClientRect();
            const id = tr.getAttribute("data-light-row");
            // Rows this close to the view are near it at rest, so they come up in full.
            if (box.height > 0 && box.bottom > view.top - 300 && box.top < view.bottom + 300) seen[id] = look(id);
          }
          done(seen);
        };
        requestAnimationFrame(step);`);
      const ids = Object.keys(light);
      // Rows of every kind, one with a comment among them, came near as light rows.
      assert.deepEqual(new Set(ids.map((id) => light[id].kind)), new Set(kinds));
      assert.ok(ids.some((id) => light[id].noted));
      // At rest the same rows come up in full.
      await app.waitFor(`return ${JSON.stringify(ids)}.every((id) => document.querySelector('.editor-row:not([data-light-row]) [data-content-cell="' + id + '"]'))`);
      const full = await app.execute(`${ROW_LOOK} return Object.fromEntries(${JSON.stringify(ids)}.map((id) => [id, look(id)]));`);
      // The text's width differs below a pixel (by one, rounded).
      const comparable = (look) => ({ ...look, light: undefined, text: look.text.toSpliced(2, 1) });
      for (const id of ids) {
        const [a, b] = [light[id], full[id]];
        assert.equal(b.light, false, id);
        assert.deepEqual(comparable(b), comparable(a), `the light and the full row ${id}`);
        assert.ok(Math.abs(a.text[2] - b.text[2]) <= 1, `text width of row ${id}: light ${a.text[2]}, full ${b.text[2]}`);
      }
    });
  });
});
