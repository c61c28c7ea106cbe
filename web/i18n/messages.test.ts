import { afterEach, describe, expect, it, vi } from "vitest";
import { catalogues } from "./catalogues";
import { detectLocale, LocaleSetting, localeSetting } from "./locale";
import { defaultDocumentName, defineMessage, formatDescriptor, formatMessage, resetMessageCache } from "./messages";

function withLanguages(languages: string[] | undefined, language = "") {
  vi.stubGlobal("navigator", { languages, language });
}

function memoryStorage(initial: Record<string, string> = {}) {
  const map = new Map(Object.entries(initial));
  const s = {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, String(v)),
    removeItem: (k: string) => void map.delete(k),
    map,
  };
  vi.stubGlobal("localStorage", s);
  return s;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localeSetting.setting.value = "auto";
  delete catalogues.cs["test.plural"];
  delete catalogues.cs["test.broken"];
  resetMessageCache();
});

describe("detectLocale", () => {
  it.each([
    [["sk-SK", "en-US"], "", "cs"],
    [["de-DE", "fr"], "", "en"],
    [["EN-gb"], "", "en"],
    [["de", "en", "cs"], "", "en"],
    [[], "cs-CZ", "cs"],
    [undefined, "pl", "en"],
  ])("%j / %j gives %s", (languages, language, expected) => {
    withLanguages(languages as string[] | undefined, language);
    expect(detectLocale()).toBe(expected);
  });

  it("gives en without a navigator", () => {
    vi.stubGlobal("navigator", undefined);
    expect(detectLocale()).toBe("en");
  });
});

describe("LocaleSetting", () => {
  it("loads a stored choice, treating anything else as auto", () => {
    memoryStorage({ "braille-locale": "cs" });
    expect(new LocaleSetting().setting.value).toBe("cs");
    memoryStorage({ "braille-locale": "de" });
    expect(new LocaleSetting().setting.value).toBe("auto");
    vi.stubGlobal("localStorage", { getItem: () => { throw new Error("denied"); } });
    expect(new LocaleSetting().setting.value).toBe("auto");
  });

  it("stores en/cs as text and removes the key for auto; locale follows", () => {
    const s = memoryStorage();
    withLanguages(["sk-SK"]);
    const setting = new LocaleSetting();
    expect(setting.locale.value).toBe("cs");
    setting.set("en");
    expect(s.map.get("braille-locale")).toBe("en");
    expect(setting.locale.value).toBe("en");
    setting.set("auto");
    expect(s.map.has("braille-locale")).toBe(false);
    expect(setting.locale.value).toBe("cs");
  });
});

describe("formatMessage", () => {
  it("formats the English default with arguments, plural and select", () => {
    localeSetting.set("en");
    expect(formatMessage("test.hello", "Hello {name}", { name: "Ann" })).toBe("Hello Ann");
    expect(formatMessage("test.count", "{count, plural, one {# row} other {# rows}}", { count: 1 })).toBe("1 row");
    expect(formatMessage("test.count", "{count, plural, one {# row} other {# rows}}", { count: 3 })).toBe("3 rows");
    expect(formatDescriptor(defineMessage("test.side", "{side, select, left {Left} other {Right}}"), { side: "up" })).toBe("Right");
    expect(defaultDocumentName(3)).toBe("Document 3");
  });

  it("uses the Czech catalogue with Czech plural rules and falls back to English", () => {
    catalogues.cs["test.plural"] = "{count, plural, one {# řádek} few {# řádky} other {# řádků}}";
    localeSetting.set("cs");
    const msg = (count: number) => formatMessage("test.plural", "{count, plural, one {# row} other {# rows}}", { count });
    expect([1, 3, 5].map(msg)).toEqual(["1 řádek", "3 řádky", "5 řádků"]);
    expect(formatMessage("test.absent", "Only English")).toBe("Only English");
    localeSetting.set("en");
    expect(msg(3)).toBe("3 rows");
  });

  it("logs an invalid catalogue text once and shows the English default", () => {
    catalogues.cs["test.broken"] = "Nevyvážené {count";
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    localeSetting.set("cs");
    expect(formatMessage("test.broken", "Balanced <b>{count}</b>", { count: 2 })).toBe("Balanced <b>2</b>");
    expect(formatMessage("test.broken", "Balanced <b>{count}</b>", { count: 2 })).toBe("Balanced <b>2</b>");
    expect(error).toHaveBeenCalledTimes(1);
    expect(String(error.mock.calls[0]![0])).toMatch(/^\[i18n\] invalid message "test\.broken" \(cs\): /);
  });
});
