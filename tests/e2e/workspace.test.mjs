// The workspace in the real window: where the focus goes when it moves
// between the documents tree, the dock and the editor; the dock's tab strip;
// the ribbon at narrow windows; type names on the row's text line.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const F10 = "\uE03A";
const CTRL = "\uE009";
const RELEASE = "\uE000";

async function typeKeys(app, text) {
  const el = await app.execute(`return document.activeElement`);
  await app.sendKeys(Object.values(el)[0], text);
}

async function resize(app, width, height) {
  for (const id of appWindows(app, "Quillet", { visibleOnly: true })) execFileSync("xdotool", ["windowsize", "--sync", id, String(width), String(height)]);
  await app.waitFor(`return innerWidth === ${width} && innerHeight === ${height}`);
}

// The rows of the active document as the grid shows them: type and text.
const ROWS = `return [...document.querySelectorAll(".editor-row:not(.editor-row--trailing) [data-content-cell]")]
  .map((c) => [c.getAttribute("data-item-type"), c.querySelector(".te__view").textContent]);`;

describe("workspace", () => {
  it("Enter in the documents tree sends typing into the active document's row, and F10 moves the focus into the panel it shows", async () => {
    await withApp(async (app) => {
      await app.click(await app.findElement('button[aria-label="New document"]'));
      // The title is "New sub-document"; both share the label.
      await typeKeys(app, ENTER);
      await app.click(await app.findElement('button[title="New sub-document"]'));
      await app.waitFor(`return document.activeElement?.classList.contains("doc-tree__rename")`);
      await typeKeys(app, `Kapitola${ENTER}`);
      await app.waitFor(`return document.activeElement?.classList.contains("doc-tree__row") && document.activeElement.textContent.startsWith("Kapitola")`);

      await typeKeys(app, ENTER);
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA" && document.activeElement.closest("[data-content-cell]") !== null`);
      await typeKeys(app, `Ahoj${ENTER}`);
      await app.waitFor(`${ROWS.replace("return ", "const r = ")}; return JSON.stringify(r) === '[["text","Ahoj"]]';`);
      await app.waitFor(`return document.querySelector(".doc-tree__row--active")?.textContent.startsWith("Kapitola")`);

      // F10 shows the Structure panel in place of the tree: the focus follows into it.
      await typeKeys(app, ESCAPE);
      await app.execute(`document.querySelector(".doc-tree__row--active").focus()`);
      await typeKeys(app, F10);
      await app.waitFor(`return document.querySelector("#panel-tab-left-structure")?.getAttribute("aria-selected") === "true"
        && document.getElementById("panel-content-left")?.contains(document.activeElement)`);
      // F10 again hides it: the focus goes back into the documents tree.
      await typeKeys(app, F10);
      await app.waitFor(`return document.activeElement?.classList.contains("doc-tree__row--active")`);
    });
  });

  it("the dock's strip shows no empty tab, and two titled tabs fit a 240 px dock", async () => {
    await withApp(async (app) => {
      const one = await app.execute(`
        const header = document.querySelector(".panel-dock--left .panel-dock__header");
        const tab = header.querySelector(".panel-dock__tab").getBoundingClientRect();
        const move = header.querySelector(".panel-dock__move");
        const box = move.getBoundingClientRect();
        const between = document.elementFromPoint((tab.right + box.left) / 2, (box.top + box.bottom) / 2);
        return { between: between.className, moveBorder: getComputedStyle(move).borderLeftWidth,
                 more: header.querySelector(".panel-dock__more") === null || header.querySelector(".panel-dock__more").getBoundingClientRect().width === 0 };`);
      assert.deepEqual(one, { between: "panel-dock__tabs", moveBorder: "0px", more: true });

      await typeKeys(app, F10);
      const two = await app.waitFor(`
        const dock = document.querySelector(".panel-dock--left");
        const strip = dock.querySelector(".panel-dock__tabs");
        const titles = [...strip.querySelectorAll(".panel-dock__tab-title")];
        return titles.length === 2 && { width: dock.getBoundingClientRect().width, density: strip.dataset.density,
          cut: titles.filter((t) => t.scrollWidth > t.clientWidth + 1 || t.getBoundingClientRect().width === 0).map((t) => t.textContent) };`);
      assert.deepEqual(two, { width: 240, density: "full", cut: [] });

      // Chosen by a click, a tab is measured without the close button it shows under the pointer.
      const main = appWindows(app, "Quillet", { visibleOnly: true })[0];
      const [x, y] = await app.execute(`const r = document.getElementById("panel-tab-left-documents").getBoundingClientRect();
        return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
      execFileSync("xdotool", ["mousemove", "--window", main, String(x), String(y), "click", "1"]);
      const clicked = await app.waitFor(`
        const tab = document.getElementById("panel-tab-left-documents");
        return tab.getAttribute("aria-selected") === "true" && tab.matches(":hover") &&
          { density: tab.parentElement.dataset.density, shown: getComputedStyle(tab.querySelector(".panel-dock__tab-close")).visibility === "visible" };`);
      assert.deepEqual(clicked, { density: "full", shown: true });
    });
  });

  it("the Math tab's groups fit the window at 1024 and 1280 px, with no empty height in the compact ribbon, and scroll under arrows below that", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      await typeKeys(app, `x${ENTER}`);
      await typeKeys(app, ESCAPE);
      await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) textarea").focus()`);
      await typeKeys(app, `${CTRL}m${RELEASE}`);
      await app.waitFor(`return document.querySelector(".editor-row:not(.editor-row--trailing) [data-item-type=math] textarea") === document.activeElement`);
      await typeKeys(app, ENTER);
      await app.waitFor(`return document.querySelector("#ribbon-panel-math") !== null`);
      for (const [width, height] of [[1024, 700], [1280, 800]]) {
        await resize(app, width, height);
        const ribbon = await app.waitFor(`
          const panel = document.querySelector("#ribbon-panel-math");
          const buttons = [...panel.querySelectorAll(".ribbon-btn")];
          const last = buttons[buttons.length - 1].getBoundingClientRect();
          const gaps = [...panel.querySelectorAll(".ribbon-group")].map((g) => {
            const bottom = Math.max(...[...g.querySelectorAll(".ribbon-btn")].map((b) => b.getBoundingClientRect().bottom));
            return g.querySelector(".ribbon-group__label").getBoundingClientRect().top - bottom;
          });
          return { width: ${width}, fits: panel.scrollWidth <= panel.clientWidth + 1, lastShown: last.right <= innerWidth,
                   compact: panel.classList.contains("ribbon__panel--compact"), emptyHeight: Math.max(...gaps) };`);
        assert.equal(ribbon.fits && ribbon.lastShown, true, JSON.stringify(ribbon));
        if (ribbon.compact) assert.ok(ribbon.emptyHeight < 16, JSON.stringify(ribbon));
      }
      // Narrower still, the groups that do not fit scroll under an arrow at the end that hides them.
      await resize(app, 660, 600);
      await app.click(await app.findElement(".ribbon__scroll--after"));
      // One step reaches the end of the Math tab (it scrolls smoothly): there the arrow before shows, the arrow after goes.
      await app.waitFor(`
        const panel = document.querySelector("#ribbon-panel-math");
        return panel.scrollLeft + panel.clientWidth >= panel.scrollWidth - 1
          && document.querySelector(".ribbon__scroll--before") !== null && document.querySelector(".ribbon__scroll--after") === null;`);
    });
  });

  it("type names sit on the first text line of their rows", async () => {
    await withApp(async (app) => {
      await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      // A key that moves the focus to another row ends a send: the next keys go to the focused row.
      for (const keys of ["Nadpis", `${CTRL}1${RELEASE}`, `text${ENTER}`, `y${CTRL}m${RELEASE}`, ESCAPE]) {
        await typeKeys(app, keys);
        await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
      }
      const offsets = await app.waitFor(`
        const rows = [...document.querySelectorAll(".editor-row:not(.editor-row--trailing)")];
        if (rows.length !== 3) return null;
        const centre = (r) => (r.top + r.bottom) / 2;
        return rows.map((row) => {
          const name = row.querySelector(".type-cell__input, .type-cell__text");
          const text = row.querySelector(".te__view").firstElementChild ?? row.querySelector(".te__view");
          return [row.querySelector("[data-content-cell]").getAttribute("data-item-type"), name.value ?? name.textContent,
                  Math.round(Math.abs(centre(name.getBoundingClientRect()) - centre(text.getBoundingClientRect())))];
        });`);
      for (const [type, name, offset] of offsets) assert.ok(offset <= 2, `${type} (${name}): ${offset} px off the text line`);
    });
  });
});
