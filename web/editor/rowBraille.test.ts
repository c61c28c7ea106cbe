import { beforeAll, describe, expect, it } from "vitest";
import { bookStore, startBookStore } from "../book";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import { rememberedBraille, shownBraille } from "./rowBraille";
import { uiState } from "./uiState";

startBookStore({ restore: false });

beforeAll(() => {
  registerModules();
  registerTranslators();
});

describe("rememberedBraille", () => {
  it("gives what a fresh translation gives, after a change of translator or line length too", () => {
    const [first, second] = translatorRegistry.list().map((t) => t.id);
    const rows = [["hr", ""], ["text", "Žák čte 25. ж"], ["heading1", "Žák čte 25. ж"], ["page-break", ""]] as const;
    const seen = new Set<string>();
    for (const [translator, max] of [[first!, 30], [second!, 30], [first!, 20], [first!, 30]] as const) {
      uiState.setTranslator(translator);
      bookStore.updateLayout({ maxCharsPerLine: max });
      for (const [type, data] of rows) {
        expect([translator, max, type, rememberedBraille(type, data)]).toEqual([translator, max, type, shownBraille(type, data)]);
        seen.add(`${type}:${rememberedBraille(type, data)}`);
      }
    }
    // The rows differ between the translators and line lengths taken: each change was seen.
    expect(seen.size).toBeGreaterThanOrEqual(rows.length + 2);
  });
});
