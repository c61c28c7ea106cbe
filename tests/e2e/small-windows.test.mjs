// The workspace in small windows: the docks give way to the editor, down to
// their minimum widths and then folded to a strip of tabs that unfolds them,
// and a larger window brings back the widths the user set. English and Czech.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, withApp } from "./lib/app.mjs";
import { mainWindow, press } from "./lib/x11input.mjs";

const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CZECH = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

async function resize(app, width, height) {
  for (const id of appWindows(app, "Quillet", { visibleOnly: true })) execFileSync("xdotool", ["windowsize", "--sync", id, String(width), String(height)]);
  await app.waitFor(`return innerWidth === ${width} && innerHeight === ${height}`);
}

/** The laid-out workspace: each dock's width and what it shows, and the content column's width. */
const MEASURE = `function workspace() {
  const dock = (side) => {
    const el = document.querySelector(".panel-dock--" + side);
    if (!el) return null;
    const strip = el.querySelector(".panel-dock__folded");
    return { width: el.getBoundingClientRect().width, folded: !!strip,
             tabs: strip ? [...strip.querySelectorAll("button")].map((b) => b.querySelector(".panel-dock__folded-label > :last-child").textContent)
                         : [...el.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute("aria-label")),
             cut: strip ? strip.scrollHeight > strip.clientHeight + 1 : false };
  };
  const content = document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell]");
  return { left: dock("left"), right: dock("right"), content: Math.round(content.getBoundingClientRect().width),
           stored: localStorage.getItem("braille-panel-layout") };
}`;
/** The workspace once `condition` holds for it (`at`). */
const workspaceWhen = (app, condition) => app.waitFor(`${MEASURE} const at = workspace(); return (${condition}) && at;`);

describe("small windows", () => {
  for (const [language, env, names] of [
    ["English", {}, { documents: "Documents", source: "Source", assistant: "Assistant" }],
    ["Czech", CZECH, { documents: "Dokumenty", source: "Zdroj", assistant: "Asistent" }],
  ]) {
    it(`${language}: the docks give way to the content column at 1024 × 700 and 800 × 600, unfold from their strips, and come back at 1280 × 800`, async () => {
      await withApp(
        async (app) => {
          await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
          await app.sendKeys(Object.values(await app.execute(`return document.activeElement`))[0], `Do košíku dej jablka${ENTER}`);
          await app.waitFor(`return document.querySelector(".editor-row:not(.editor-row--trailing) [data-content-cell]") !== null`);
          const before = await workspaceWhen(app, "true");

          // 1024 × 700: the right dock folds to its strip, the documents keep their width.
          await resize(app, 1024, 700);
          let at = await workspaceWhen(app, "at.right?.folded");
          assert.ok(at.content >= 320, `content column ${at.content} px at 1024 × 700`);
          assert.deepEqual([at.left.folded, at.left.width], [false, 240]);
          assert.deepEqual(at.right.tabs, [names.source, names.assistant]);

          // Its strip unfolds it on the panel clicked; the documents fold for it.
          await app.click(await app.findElement(`.panel-dock--right .panel-dock__folded button[title="${names.source}"]`));
          at = await workspaceWhen(app, "at.right && !at.right.folded");
          assert.equal(at.left.folded, true);
          assert.ok(at.right.width >= 260, `the right dock is ${at.right.width} px`);
          assert.equal(await app.execute(`return document.querySelector("#panel-tab-right-source")?.getAttribute("aria-selected")`), "true");
          assert.ok(at.content >= 200, `content column ${at.content} px with the dock unfolded`);

          // 800 × 600: both docks fold; their strips show every title whole.
          await resize(app, 800, 600);
          at = await workspaceWhen(app, "at.left?.folded && at.right?.folded");
          assert.ok(at.content >= 200, `content column ${at.content} px at 800 × 600`);
          assert.deepEqual([at.left.tabs, at.right.tabs], [[names.documents], [names.source, names.assistant]]);
          assert.deepEqual([at.left.cut, at.right.cut], [false, false]);

          // The keyboard unfolds a strip too, and typing goes on in the panel it shows.
          const strip = await app.findElement(`.panel-dock--left .panel-dock__folded button[tabindex="0"]`);
          await app.sendKeys(strip, ENTER);
          await app.waitFor(`return document.activeElement?.classList.contains("doc-tree__row")`);
          at = await workspaceWhen(app, "true");
          assert.deepEqual([at.left.folded, at.left.tabs], [false, [names.documents]]);

          // Escape in the unfolded dock folds it back, the focus on its strip; so does a click on its shown tab.
          await app.sendKeys(Object.values(await app.execute(`return document.activeElement`))[0], ESCAPE);
          at = await workspaceWhen(app, "at.left?.folded");
          assert.ok(await app.execute(`return !!document.activeElement?.closest(".panel-dock--left .panel-dock__folded")`));
          await app.click(await app.findElement(`.panel-dock--left .panel-dock__folded button[tabindex="0"]`));
          at = await workspaceWhen(app, "at.left && !at.left.folded");
          await app.click(await app.findElement("#panel-tab-left-documents"));
          at = await workspaceWhen(app, "at.left?.folded");
          assert.deepEqual([at.left.folded, at.right.folded], [true, true]);

          // A larger window brings back the widths as set, which stayed stored as set.
          await resize(app, 1280, 800);
          at = await workspaceWhen(app, "at.left?.width === 240 && at.right?.width === 360");
          assert.deepEqual([at.left.folded, at.right.folded, at.content], [false, false, before.content]);
          const stored = JSON.parse(at.stored);
          assert.deepEqual([stored.left.width, stored.right.width], [240, 360]);
        },
        { env },
      );
    });
  }

  /** The shortcuts dialog as shown: whether its title and first section are in view, and the keys cut across lines. */
  const SHORTCUTS = `const dialog = document.querySelector(".shortcuts-dialog");
    const box = dialog.getBoundingClientRect();
    const inView = (el) => { const r = el.getBoundingClientRect(); return r.top >= Math.max(box.top, 0) - 1 && r.bottom <= Math.min(box.bottom, innerHeight) + 1; };
    const scrolled = [dialog, ...dialog.querySelectorAll("*")].filter((el) => el.scrollTop > 0).length;
    // Each key of a list (the text cut after its "/" and "," separators) lies on one line.
    const broken = [];
    for (const kbd of dialog.querySelectorAll("kbd")) {
      const texts = [];
      const walker = document.createTreeWalker(kbd, NodeFilter.SHOW_TEXT);
      for (let n = walker.nextNode(), at = 0; n; at += n.data.length, n = walker.nextNode()) texts.push({ n, at });
      const place = (offset) => { const t = texts.findLast((t) => t.at <= offset); return [t.n, offset - t.at]; };
      let start = 0;
      for (const key of kbd.textContent.split(/(?<=[/,]) +/)) {
        start = kbd.textContent.indexOf(key, start);
        const range = document.createRange();
        range.setStart(...place(start));
        range.setEnd(...place(start + key.length));
        if (new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size > 1) broken.push(key);
        start += key.length;
      }
    }
    return { title: inView(dialog.querySelector(".print-dialog__title")), first: inView(dialog.querySelector("h3")), scrolled, broken };`;

  for (const [language, env, pages] of [
    ["English", {}, "Pages"],
    ["Czech", CZECH, "Stránky"],
  ]) {
    it(`${language}: at 1024 × 700 the shortcuts dialog opens at its top with its keys whole, and the shown tab of four panels keeps its whole label`, async () => {
      await withApp(
        async (app) => {
          await app.findElement(".row-list");
          const main = await mainWindow(app);
          await resize(app, 1024, 700);
          press("F1");
          await app.findElement(".shortcuts-dialog[open]");
          assert.deepEqual(await app.execute(SHORTCUTS), { title: true, first: true, scrolled: 0, broken: [] });
          press("Escape");
          await app.waitFor(`return !document.querySelector(".shortcuts-dialog")`);

          // Four panels on the right, unfolded on the Pages panel; its tab has the focus and the pointer.
          press("F6", "F4");
          await app.waitFor(`return document.querySelectorAll(".panel-dock--right .panel-dock__folded button, .panel-dock--right [role=tab]").length === 4`);
          await app.execute(`document.getElementById("panel-tab-right-preview")?.click()`);
          await app.execute(`document.querySelector('.panel-dock--right .panel-dock__folded button[title="${pages}"]')?.click()`);
          await app.waitFor(`return document.querySelector("#panel-tab-right-preview")?.getAttribute("aria-selected") === "true"`);
          await app.execute(`document.getElementById("panel-tab-right-preview").focus()`);
          press("Right", "Left");
          await app.waitFor(`return document.activeElement?.id === "panel-tab-right-preview"`);
          const [x, y] = await app.execute(`const r = document.getElementById("panel-tab-right-preview").getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
          execFileSync("xdotool", ["mousemove", "--window", main, String(x), String(y)]);
          const shown = await app.waitFor(`const tab = document.getElementById("panel-tab-right-preview");
            const strip = tab.parentElement.getBoundingClientRect();
            const title = tab.querySelector(".panel-dock__tab-title");
            const t = title.getBoundingClientRect();
            const end = document.elementFromPoint(t.right - 1, t.top + t.height / 2);
            return tab.matches(":hover") && { text: title.textContent, whole: title.scrollWidth <= title.clientWidth + 1 && t.right <= strip.right + 1,
                     endShown: end === title || title.contains(end) };`);
          assert.deepEqual(shown, { text: pages, whole: true, endShown: true });
        },
        { env },
      );
    });
  }
});
