import { afterEach, describe, expect, it } from "vitest";
import { catalogues, localeSetting, resetMessageCache } from "../../i18n";
import { ModuleRegistry, RowModuleRegistry, rowTypeDisplayName } from "./registry";
import { registerModules } from "./register";
import { TextModule } from "./basic";
import type { RowModule } from "./types";

const ROW_TYPES: [type: string, displayName: string, ribbonTab: string | undefined][] = [
  ["raw", "Raw Braille", undefined],
  ["text", "Text", undefined],
  ["latex", "LaTeX", undefined],
  ["hr", "Horizontal Rule", undefined],
  ["page-break", "Page Break", undefined],
  ["heading1", "Heading 1", undefined],
  ["heading2", "Heading 2", undefined],
  ["heading3", "Heading 3", undefined],
  ["source-note", "Source Note", undefined],
  ["math", "Math", "math"],
  ["phonetics", "Phonetics", "fonetics"],
  ["chemistry", "Chemistry", "chemistry"],
  ["computer", "Computer", "special"],
  ["programming", "Programming", "special"],
  ["physics", "Physics", "special"],
  ["logic", "Logic", "special"],
  ["chess", "Chess", "special"],
  ["astronomy", "Astronomy", "special"],
  ["electronics", "Electronics", "special"],
  ["graphs", "Graphs", "special"],
  ["statistics", "Statistics", "special"],
  ["geographic", "Geographic", "special"],
  ["religious", "Religious", "special"],
  ["calendar", "Calendar", "special"],
  ["music", "Music", "music"],
];

function filled(): RowModuleRegistry {
  const registry = new RowModuleRegistry();
  registerModules(registry);
  return registry;
}

describe("module registry", () => {
  it("registers the 25 row types in their fixed order with their names and ribbon tabs", () => {
    const list = filled().list();
    expect(list.map((m) => [m.type, m.displayName, m.ribbonTab])).toEqual(ROW_TYPES);
    // English names come from the messages and equal the modules' own names.
    expect(list.every((m) => m.name === m.displayName)).toBe(true);
  });

  it("marks only the rule and the page break as having a custom preview", () => {
    const registry = filled();
    const custom = ROW_TYPES.map(([type]) => type).filter((type) => registry.get(type).hasCustomPreview);
    expect(custom).toEqual(["hr", "page-break"]);
  });

  it("throws a readable error for an unregistered type and answers has()", () => {
    const registry = filled();
    expect(() => registry.get("sudoku")).toThrowError(new Error("Module not found: sudoku"));
    expect(registry.has("sudoku")).toBe(false);
    expect(registry.has("music")).toBe(true);
  });

  it("keeps a replaced module in its place and stays the same when filled twice", () => {
    const registry = filled();
    const replacement: RowModule = { ...TextModule, displayName: "Plain" };
    registry.register(replacement);
    registerModules(registry);
    expect(registry.list().map((m) => m.type)).toEqual(ROW_TYPES.map(([type]) => type));
    registry.register(replacement);
    expect(registry.list()[1].type).toBe("text");
    expect(registry.get("text")).toBe(replacement);
  });
});

describe("rowTypeDisplayName", () => {
  const czechPageBreak = catalogues.cs["module.pageBreak"];
  afterEach(() => {
    if (czechPageBreak === undefined) delete catalogues.cs["module.pageBreak"];
    else catalogues.cs["module.pageBreak"] = czechPageBreak;
    localeSetting.set("auto");
    resetMessageCache();
  });

  it.each([
    ["page-break", "Page Break"],
    ["source-note", "Source Note"],
    ["music", "Music"],
    ["no-such-type", "no-such-type"],
  ])("names %s as %s", (type, name) => {
    expect(rowTypeDisplayName(type)).toBe(name);
  });

  it("falls back to a module's own name, by id when registered and by object", () => {
    const custom: RowModule = { ...TextModule, type: "custom-notes", displayName: "Custom Notes" };
    expect(rowTypeDisplayName(custom)).toBe("Custom Notes");
    ModuleRegistry.register(custom);
    expect(rowTypeDisplayName("custom-notes")).toBe("Custom Notes");
  });

  it("follows the interface language", () => {
    catalogues.cs["module.pageBreak"] = "Konec stránky";
    resetMessageCache();
    localeSetting.set("cs");
    expect(rowTypeDisplayName("page-break")).toBe("Konec stránky");
    expect(filled().list()[4].name).toBe("Konec stránky");
    localeSetting.set("en");
    expect(rowTypeDisplayName("page-break")).toBe("Page Break");
  });
});
