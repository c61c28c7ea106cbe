// The ribbon's labels at the window sizes people use: at 1280 × 800 every tab,
// in English and Czech, shows each button's label whole; only narrower windows
// hide them, and then each button keeps its name.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { describe, it } from "node:test";
import { appWindows, withApp } from "./lib/app.mjs";

const ENTER = "\uE007";
const ESCAPE = "\uE00C";
const CTRL = "\uE009";
const RELEASE = "\uE000";
const CZECH = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

async function resize(app, width, height) {
  for (const id of appWindows(app, "Quillet", { visibleOnly: true })) execFileSync("xdotool", ["windowsize", "--sync", id, String(width), String(height)]);
  await app.waitFor(`return innerWidth === ${width} && innerHeight === ${height}`);
}

async function typeKeys(app, text) {
  await app.sendKeys(Object.values(await app.execute(`return document.activeElement`))[0], text);
}

/** The shown tab's panel: whether it is compact or too wide, and the labels not shown whole. */
const PANEL = `
  const panel = document.querySelector(".ribbon__panel--active");
  const box = panel.getBoundingClientRect();
  const cut = [...panel.querySelectorAll(".ribbon-btn__label")].filter((label) => {
    const r = label.getBoundingClientRect();
    return r.width < 2 || label.scrollWidth > label.clientWidth + 1 || r.right > box.right + 1 || getComputedStyle(label).clipPath !== "none";
  });
  return { tab: panel.id, compact: panel.classList.contains("ribbon__panel--compact"), tooWide: panel.scrollWidth > panel.clientWidth + 1,
           cut: cut.map((label) => label.textContent), labels: [...panel.querySelectorAll(".ribbon-btn__label")].map((l) => l.textContent) };`;

describe("ribbon labels", () => {
  for (const [language, env] of [
    ["English", {}],
    ["Czech", CZECH],
  ]) {
    it(`${language}: every tab shows its labels at 1280 × 800; a compact tab at 1024 × 700 keeps each button's name`, async () => {
      await withApp(
        async (app) => {
          await app.waitFor(`return document.activeElement?.tagName === "TEXTAREA"`);
          await resize(app, 1280, 800);
          for (const tab of ["home", "book", "view"]) {
            await app.execute(`document.getElementById("ribbon-tab-${tab}").click()`);
            const shown = await app.waitFor(`if (!document.getElementById("ribbon-panel-${tab}")) return null; ${PANEL}`);
            assert.deepEqual([shown.compact, shown.tooWide, shown.cut], [false, false, []], JSON.stringify(shown));
            // Exports and printers each say which they are.
            if (tab === "book") assert.ok(shown.labels.includes("BRF") && shown.labels.includes("PEF"), JSON.stringify(shown.labels));
          }
          // A contextual tab too: the Math tab of a math row being edited.
          await app.execute(`document.getElementById("ribbon-tab-home").click()`);
          await app.execute(`document.querySelector(".editor-row--trailing textarea").focus()`);
          await typeKeys(app, `x${ENTER}`);
          await typeKeys(app, ESCAPE);
          await app.execute(`document.querySelector(".editor-row:not(.editor-row--trailing) textarea").focus()`);
          await typeKeys(app, `${CTRL}m${RELEASE}`);
          await app.waitFor(`return document.querySelector(".editor-row:not(.editor-row--trailing) [data-item-type=math] textarea") === document.activeElement`);
          await typeKeys(app, ENTER);
          const math = await app.waitFor(`if (!document.getElementById("ribbon-panel-math")) return null; ${PANEL}`);
          assert.deepEqual([math.compact, math.tooWide, math.cut], [false, false, []], JSON.stringify(math));
          await typeKeys(app, ESCAPE);

          // Narrower, the Home tab hides its labels under icons, but no button loses its name.
          await resize(app, 1024, 700);
          await app.execute(`document.getElementById("ribbon-tab-home").click()`);
          await app.waitFor(`return document.querySelector("#ribbon-panel-home.ribbon__panel--compact") !== null`);
          const buttons = await app.execute(`return [...document.querySelectorAll("#ribbon-panel-home .ribbon-btn")]`);
          assert.ok(buttons.length > 10);
          const nameless = [];
          for (const button of buttons) {
            const id = Object.values(button)[0];
            const name = await app.command("GET", `/element/${id}/computedlabel`);
            if (!name.trim()) nameless.push(await app.execute(`return arguments[0].outerHTML.slice(0, 120)`, button));
          }
          assert.deepEqual(nameless, []);
        },
        { env },
      );
    });
  }
});
