import { afterEach, describe, expect, it } from "vitest";
import { catalogues, localeSetting, resetMessageCache } from "../i18n";
import { registerTranslators, resolveTranslator } from "./register";
import { TranslatorRegistry, translatorDisplayName, translatorRegistry } from "./translatorRegistry";
import type { Translator } from "./types";

const ORDER = ["cs", "en", "fr", "de", "it", "es", "pt", "sk", "fi", "hu", "pl", "gr", "ru", "bu", "uk"];

const stub = (id: string, displayName = id): Translator => ({ id, displayName, translate: (t) => t });

describe("TranslatorRegistry", () => {
  it("keeps registration order and replaces an id in its first place", () => {
    const registry = new TranslatorRegistry();
    registry.register(stub("a"));
    registry.register(stub("b"));
    const replacement = stub("a", "A again");
    registry.register(replacement);
    expect(registry.list().map((t) => t.id)).toEqual(["a", "b"]);
    expect(registry.get("a")).toBe(replacement);
    expect(registry.has("b")).toBe(true);
    expect(registry.has("c")).toBe(false);
    expect(() => registry.get("c")).toThrow(new Error("Translator not found: c"));
  });

  it("is filled with the fifteen translators in order, once", () => {
    registerTranslators();
    const first = translatorRegistry.list();
    registerTranslators();
    expect(translatorRegistry.list()).toEqual(first);
    expect(first.map((t) => t.id)).toEqual(ORDER);
    expect(first.filter((t) => t.translateDetailed).map((t) => t.id)).toEqual(["cs", "sk"]);
  });

  it("falls back to the first translator for an unknown id", () => {
    const registry = new TranslatorRegistry();
    registerTranslators(registry);
    expect(resolveTranslator("sk", registry).id).toBe("sk");
    expect(resolveTranslator("xx", registry).id).toBe("cs");
    expect(resolveTranslator(undefined, registry).id).toBe("cs");
    expect(() => resolveTranslator("sk", new TranslatorRegistry())).toThrow("Translator not found: sk");
  });
});

describe("translatorDisplayName", () => {
  afterEach(() => {
    delete catalogues.cs["translator.de"];
    localeSetting.set("auto");
    resetMessageCache();
  });

  it("gives the English names, which equal each translator's own", () => {
    localeSetting.set("en");
    const registry = new TranslatorRegistry();
    registerTranslators(registry);
    for (const t of registry.list()) expect(translatorDisplayName(t)).toBe(t.displayName);
    expect(registry.list().map((t) => t.displayName)).toEqual(
      ["Czech", "English", "French", "German", "Italian", "Spanish", "Portuguese", "Slovak", "Finnish",
        "Hungarian", "Polish", "Greek", "Russian", "Bulgarian", "Ukrainian"].map((lang) => lang + " Braille"),
    );
  });

  it("localises through the translator's message id and keeps other names as they are", () => {
    catalogues.cs["translator.de"] = "Německý braille";
    localeSetting.set("cs");
    resetMessageCache();
    expect(translatorDisplayName(stub("de", "German Braille"))).toBe("Německý braille");
    expect(translatorDisplayName(stub("xx", "Klingon Braille"))).toBe("Klingon Braille");
    expect(translatorDisplayName(stub("toString", "Odd"))).toBe("Odd");
  });
});
