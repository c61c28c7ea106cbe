// The Czech interface in the real application under a Czech system locale.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { withApp } from "./lib/app.mjs";

const CZECH = { LANG: "cs_CZ.UTF-8", LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "" };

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
});
