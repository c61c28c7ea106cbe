// The workspace in small windows: the docks give way to the editor, down to
// their minimum widths and then folded to a strip of tabs that unfolds them,
// and a larger window brings back the widths the user set. English and Czech.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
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
});
