// The Czech interface in the real application under a Czech system locale.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";
import { repoRoot, withApp } from "./lib/app.mjs";
import { sse, startFakeProvider } from "../fake-provider/server.mjs";

const CZECH = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

const web = join(repoRoot, "web");
const ID = String.raw`[A-Za-z][\w-]*(?:\.[\w-]+)+`;
const STRING = String.raw`"((?:[^"\\\n]|\\.)*)"`;

function sources(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) {
      if (!["node_modules", "dist", "tools"].includes(entry.name)) sources(path, out);
    } else if (/\.tsx?$/.test(entry.name) && !/\.(test|bench|d)\.tsx?$|(^|\.)testing\.tsx?$/.test(entry.name)) {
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
/** Collects the texts shown into `seen` (text → where first seen); presses shown elements by their Czech label. */
function sweeper(app, seen) {
  return {
    sweep: async (where) => {
      for (const text of await app.execute(VISIBLE_TEXTS)) if (!seen.has(text)) seen.set(text, where);
    },
    /** Clicks the shown element of that selector whose label (text, aria-label or title) is given. */
    press: async (css, label) => {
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
    },
  };
}

/** "where: text (id)" for every seen text, or a part of one between " · ", that is an English text with a Czech entry. */
function shownInEnglish(seen, english) {
  const parts = (text) => [text, ...text.split(" · ")].map((part) => part.replace(/^[▶▸]\s*|\s*[▶▸]$/g, ""));
  return [...seen].flatMap(([text, where]) =>
    english.filter((e) => parts(text).some((part) => e.pattern.test(part))).map((e) => `${where}: "${text}" (${e.id})`),
  );
}

const ENTER = "\uE007";

/**
 * The Assistant panel shown unconfigured (it opens its settings dialog by
 * itself), the dialog with its advanced part and a connection test against the
 * fake provider, then the configured panel, a reply with a proposal, and the
 * proposal applied.
 */
async function assistantInCzech(app, fake, { sweep, press }) {
  const liveRegionSays = (text) => app.waitFor(`return document.querySelector(".sr-announce")?.textContent === ${JSON.stringify(text)}`);
  await app.waitFor(`return performance.getEntriesByName("quillet:app-rendered").length > 0`);
  await app.waitFor(`return document.querySelector('[role="tab"][aria-label="Asistent"]') !== null`);
  await app.execute(`if (!document.querySelector(".assistant")) document.querySelector('[role="tab"][aria-label="Asistent"]').click();`);
  await app.findElement("dialog.assistant-settings[open] .assistant-settings__provider");
  await sweep("Assistant panel unconfigured, with its settings dialog");

  await app.click(await app.findElement('.assistant-settings__provider option[value="custom"]'));
  await press(".assistant-settings__toggle", "▸ Pokročilé");
  const baseUrl = await app.findElement(".assistant-settings__advanced input.print-dialog__input");
  await app.command("POST", `/element/${baseUrl}/clear`, {});
  await app.sendKeys(baseUrl, `${fake.url}/v1`);
  await app.sendKeys(await app.findElement('dialog.assistant-settings input[type="password"]'), "sk-czech-e2e");
  await sweep("assistant settings, custom provider, advanced");
  fake.reply({ json: { object: "list", data: [{ id: "fake-chat" }] } });
  await press(".assistant-settings__test .print-dialog__btn", "Vyzkoušet připojení");
  await app.waitFor(`return document.querySelector(".assistant-settings__status")?.textContent === "Připojeno — k dispozici je 1 model."`);
  await sweep("assistant settings after the connection test");
  await app.click(await app.findElement(".print-dialog__btn--ok"));
  await liveRegionSays("Nastavení asistenta uloženo");
  await app.waitFor(`return !document.querySelector("dialog.assistant-settings") && !document.querySelector(".assistant__input").disabled`);
  await sweep("Assistant panel");

  const args = JSON.stringify({ summary: "Nadpis", operations: [{ op: "insert", index: 0, rows: [{ type: "heading1", data: "Cvičení 1" }, { type: "text", data: "" }] }] });
  fake.reset();
  fake.reply({
    chunks: [
      sse({ choices: [{ delta: { role: "assistant", content: "Navrhuji nadpis." } }] }),
      sse({ choices: [{ delta: { tool_calls: [{ index: 0, id: "call_1", type: "function", function: { name: "propose_rows", arguments: args } }] } }] }),
      sse({ choices: [{ delta: {}, finish_reason: "tool_calls" }], usage: { prompt_tokens: 1200, completion_tokens: 40 } }),
      "data: [DONE]\n\n",
    ],
  });
  await app.sendKeys(await app.findElement(".assistant__input"), `Přidej nadpis${ENTER}`);
  await liveRegionSays("Asistent navrhl: Nadpis. Zkontrolujte návrh níže a použijte ho.");
  await app.findElement(".proposal__btn--apply");
  await sweep("Assistant panel with a proposal");
  await press(".proposal__btn--apply", "Použít");
  await liveRegionSays("Použito: Nadpis (vrátíte pomocí Ctrl+Z)");
  await app.waitFor(`return document.querySelector(".proposal__status")?.textContent === "Použito · vrátíte pomocí Ctrl+Z"`);
  await sweep("Assistant panel with the proposal applied");
}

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
        const { sweep, press } = sweeper(app, seen);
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

    assert.deepEqual(shownInEnglish(seen, english), []);
  });

  it("shows the Assistant panel, its settings dialog and a proposal in Czech", async () => {
    const english = englishWithCzech();
    const seen = new Map();
    const fake = await startFakeProvider();
    try {
      await withApp(
        async (app) => {
          try {
            await assistantInCzech(app, fake, sweeper(app, seen));
          } finally {
            await app
              .executeAsync(
                `const done = arguments[0];
                 window.__quilletAssistant().then((m) => m.createDesktopAssistantHost().setApiKey("custom", null)).then(() => done(), () => done());`,
              )
              .catch(() => {});
          }
        },
        { env: CZECH },
      );
    } finally {
      await fake.close();
    }
    assert.deepEqual(shownInEnglish(seen, english), []);
  });
});
