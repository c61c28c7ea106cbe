// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from "vitest";
import { loadJsonSetting, saveJsonSetting } from "./settings";

const KEY = "braille-ocr-tesseract";
const DEFAULTS = { exePath: "/usr/bin/tesseract", lang: "ces" };

describe("JSON settings", () => {
  beforeEach(() => localStorage.clear());

  it.each<[string, string | null, object]>([
    ["nothing stored", null, DEFAULTS],
    ["an empty text", "", DEFAULTS],
    ["not JSON", "{exePath:", DEFAULTS],
    ["not an object", "[1]", DEFAULTS],
    ["null", "null", DEFAULTS],
    ["a number where a text belongs", '{"exePath":5}', DEFAULTS],
    ["a text and a stranger", '{"exePath":"/opt/t","extra":"x"}', { exePath: "/opt/t", lang: "ces" }],
    ["every key", '{"exePath":"/a","lang":"eng"}', { exePath: "/a", lang: "eng" }],
  ])("%s", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    const loaded = loadJsonSetting(KEY, DEFAULTS);
    expect(loaded).toEqual(expected);
    expect(loaded).not.toBe(DEFAULTS);
    // Reading never rewrites what is stored.
    expect(localStorage.getItem(KEY)).toBe(stored);
  });

  it("stores the JSON text", () => {
    saveJsonSetting(KEY, { exePath: "/b", lang: "slk" });
    expect(loadJsonSetting(KEY, DEFAULTS)).toEqual({ exePath: "/b", lang: "slk" });
  });
});
