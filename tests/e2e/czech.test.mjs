// The Czech interface in the real application under a Czech system locale.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { repoRoot, withApp } from "./lib/app.mjs";

const CZECH = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

const web = join(repoRoot, "web");
const ID = String.raw`[A-Za-z][\w-]*(?:\.[\w-]+)+`;
const STRING = String.raw`"((?:[^"\\\n]|\\.)*)"`;

function sources(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (!["node_modules", "dist", "tools"].includes(entry.name)) sources(path, out);
    } else if (/\.tsx?$/.test(entry.name) && !/\.(test|bench|testutil|d)\.tsx?$|^testing\.tsx?$/.test(entry.name)) {
      out.push(path);
    }
  }
  return out;
}

/** id → text of every literal pair that the pattern finds in the files. */
function pairs(files, pattern) {
  const found = new Map();
  for (const file of files) {
    for (const [, id, text] of readFileSync(file, "utf8").matchAll(pattern)) found.set(id, JSON.parse(`"${text}"`));
  }
  return found;
}

/**
 * The English texts the Czech interface must not show: those of call sites
 * with a literal id and text, whose Czech entry differs and which are no Czech
 * text themselves. A text with simple arguments becomes a pattern; plurals and
 * selects, and texts with too few letters of their own to tell apart, are left
 * to the catalogue check.
 */
function englishWithCzech() {
  const files = sources(web);
  const czechFolder = join(web, "i18n", "cs");
  const english = pairs(files.filter((f) => !f.startsWith(czechFolder)), new RegExp(String.raw`\(\s*"(${ID})",\s*${STRING}`, "g"));
  const czech = pairs(files.filter((f) => f.startsWith(czechFolder)), new RegExp(String.raw`"(${ID})":\s*${STRING}`, "g"));
  const czechTexts = new Set(czech.values());
  const out = [];
  for (const [id, text] of english) {
    if (!czech.has(id) || czech.get(id) === text || czechTexts.has(text) || /,\s*(plural|select)\s*,/.test(text)) continue;
    if ((text.replace(/\{\w+\}/g, "").match(/[A-Za-z]/g) ?? []).length < 3) continue;
    const pattern = text
      .split(/\{\w+\}/)
      .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
      .join(".+");
    out.push({ id, text, pattern: new RegExp(`^${pattern}$`) });
  }
  return out;
}

// Every text a user can see or hear: text of shown elements, the chosen and
// offered options of shown lists, tooltips, labels, placeholders and the title.
const VISIBLE_TEXTS = `
  const out = new Set();
  const shown = (el) => !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    const parent = node.parentElement;
    if (!text || parent.closest("script, style")) continue;
    if (shown(parent.closest("option") ? parent.closest("select") : parent)) out.add(text);
  }
  for (const el of document.querySelectorAll("[title], [aria-label], [placeholder], [alt]")) {
    if (!shown(el)) continue;
    for (const name of ["title", "aria-label", "placeholder", "alt"]) {
      const value = el.getAttribute(name)?.trim();
      if (value) out.add(value);
    }
  }
  out.add(document.title);
  return [...out];`;
describe("Czech interface", () => {
  it("shows the ribbon, the Home tab and the documents dock in Czech from the first frame", async () => {
    await withApp(
      async (app) => {
        // Read at the first frame: the ribbon is there when the app reports its first render.
        const seen = await app.waitFor(`
          if (performance.getEntriesByName("quillet:app-rendered").length === 0) return false;
          return {
            lang: document.documentElement.lang,
            tabs: [...document.querySelectorAll('.ribbon__tabs [role="tab"]')].map((t) => t.textContent.trim()),
            groups: [...document.querySelectorAll(".ribbon-group__label")].map((g) => g.textContent.trim()),
            ribbon: document.querySelector(".ribbon")?.getAttribute("aria-label") ?? null,
            dock: [...document.querySelectorAll('.panel-dock--left [role="tab"]')].map((t) => t.getAttribute("aria-label")),
            skip: document.querySelector("a[href]")?.textContent.trim() ?? null,
          };`);
        assert.equal(seen.lang, "cs");
        assert.deepEqual(seen.tabs, ["Domů", "Kniha", "Zobrazení"]);
        assert.deepEqual(seen.groups, ["Soubor", "Úpravy", "Řádky", "Typ", "Vkládání"]);
        assert.equal(seen.ribbon, "Pás karet");
        assert.deepEqual(seen.dock, ["Dokumenty"]);
        assert.equal(seen.skip, "Přeskočit na editor");
      },
      { env: CZECH },
    );
  });

  it("shows no English text that has a Czech entry on the Book and View tabs, the panels and the dialogs", async () => {
    const english = englishWithCzech();
    assert.ok(english.length > 300, `${english.length} English texts to look for`);
    const seen = new Map();
    await withApp(
      async (app) => {
        await app.waitFor(`return performance.getEntriesByName("quillet:app-rendered").length > 0`);
        const sweep = async (where) => {
          for (const text of await app.execute(VISIBLE_TEXTS)) if (!seen.has(text)) seen.set(text, where);
        };
        /** Clicks the shown element of that selector whose label (text, aria-label or title) is given. */
        const press = async (css, label) => {
          const pressed = await app.execute(
            `const [css, label] = arguments;
             const el = [...document.querySelectorAll(css)].find((e) => e.getClientRects().length > 0 &&
               [e.textContent.trim(), e.getAttribute("aria-label"), e.getAttribute("title")].includes(label));
             el?.click();
             return !!el;`,
            css,
            label,
          );
          assert.ok(pressed, `${css} "${label}"`);
        };
        const ribbonButton = (label) => press(".ribbon__panel--active .ribbon-btn", label);

        await press('.ribbon__tabs [role="tab"]', "Kniha");
        await app.waitFor(`return !!document.querySelector(".ribbon__panel--active .ribbon-select")`);
        await sweep("Book tab");

        await press('.ribbon__tabs [role="tab"]', "Zobrazení");
        await app.waitFor(`return [...document.querySelectorAll(".ribbon-group__label")].some((g) => g.textContent === "Panely")`);
        await sweep("View tab");
        for (const panel of ["Stránky", "Zdroj", "Vlastnosti"]) {
          const open = await app.execute(
            `return [...document.querySelectorAll(".ribbon__panel--active .ribbon-btn")]
               .find((b) => b.textContent.trim() === arguments[0])?.getAttribute("aria-pressed") === "true"`,
            panel,
          );
          if (!open) await ribbonButton(panel);
          await press('.panel-dock [role="tab"]', panel);
          await app.waitFor(`return document.querySelector('.panel-dock [role="tab"][aria-selected="true"][aria-label="${panel}"]')`);
          await sweep(`${panel} panel`);
        }

        await ribbonButton("Nastavení");
        await app.waitFor(`return document.querySelector("dialog.settings-dialog[open]")`);
        await sweep("Settings dialog");
        await press("dialog.settings-dialog button", "Zavřít");
        await app.waitFor(`return !document.querySelector("dialog.settings-dialog")`);

        // A page dropped on the editor opens the import dialog with it; one task on the page, then files dragged over it.
        await app.executeAsync(`const done = arguments[arguments.length - 1];
          const canvas = document.createElement("canvas");
          canvas.width = 200;
          canvas.height = 100;
          canvas.toBlob((blob) => {
            const transfer = new DataTransfer();
            transfer.items.add(new File([blob], "strana.png", { type: "image/png" }));
            const area = document.querySelector(".editor-area");
            area.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: transfer }));
            area.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));
            done();
          }, "image/png");`);
        await app.waitFor(`return document.querySelectorAll("dialog.import-dialog[open] .import-pages__item").length === 1`);
        await sweep("import dialog");
        await press("dialog.import-dialog button", "+ Úloha");
        await app.waitFor(`return document.querySelectorAll(".import-tasks__item").length === 1`);
        await app.execute(`const transfer = new DataTransfer();
          transfer.items.add(new File(["x"], "a.png", { type: "image/png" }));
          document.querySelector("dialog.import-dialog").dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: transfer }));`);
        await app.waitFor(`return document.querySelector(".import-dialog__drop")`);
        await sweep("import dialog with a task, files dragged over it");
      },
      { env: CZECH },
    );

    const parts = (text) => [text, ...text.split(" · ")].map((part) => part.replace(/^[▶▸]\s*|\s*[▶▸]$/g, ""));
    const shownInEnglish = [...seen].flatMap(([text, where]) =>
      english.filter((e) => parts(text).some((part) => e.pattern.test(part))).map((e) => `${where}: "${text}" (${e.id})`),
    );
    assert.deepEqual(shownInEnglish, []);
  });
});
