import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { tokensToData } from "../book";
import { isControlCode, ModuleRegistry, registerModules, registerTranslators, resolveTranslator, translatorRegistry, CONTROL_CODES } from "../braille";
import { localeSetting } from "../i18n";
import { buttonTitle, buttonTokens, MATH_PALETTE, SPECIAL_PALETTES, TAB_PALETTES, type PaletteGroup } from "./paletteData";
import { displayedTab, followEditing, shownTabs } from "./ribbonRules";
import { shortcutOf } from "./actions";
import { rowTypeForHotKey, shortcutGroups, shortcutLines } from "./shortcuts";
import { paletteList, pushRecent, readRecent, RECENT_KEY, searchSymbols, symbolIndex, compareNatural } from "./symbols";
import { typeCandidates, typeForQuery } from "./typeCandidates";

beforeAll(() => {
  registerModules();
  registerTranslators();
});

function palettesByType(): [string, PaletteGroup[]][] {
  const out: [string, PaletteGroup[]][] = [];
  for (const info of ModuleRegistry.list()) {
    if (info.ribbonTab === "special") out.push([info.type, SPECIAL_PALETTES[info.type]!]);
    else if (info.ribbonTab && TAB_PALETTES[info.ribbonTab]) out.push([info.type, TAB_PALETTES[info.ribbonTab]!]);
  }
  return out;
}

describe("notation palettes", () => {
  it("has a palette for every module that names a contextual tab, and none beyond them", () => {
    const special = ModuleRegistry.list().filter((m) => m.ribbonTab === "special").map((m) => m.type);
    expect(Object.keys(SPECIAL_PALETTES).sort()).toEqual(special.sort());
    const tabs = new Set(ModuleRegistry.list().map((m) => m.ribbonTab).filter(Boolean));
    for (const tab of Object.keys(TAB_PALETTES)) expect(tabs).toContain(tab);
  });

  it("inserts only catalogue controls that the row's own module turns into braille", () => {
    const cs = resolveTranslator("cs", translatorRegistry);
    const silent: string[] = [];
    for (const [type, groups] of palettesByType()) {
      const module = ModuleRegistry.get(type);
      for (const button of groups.flatMap((g) => g.buttons)) {
        if (button.insert.kind !== "control") continue;
        expect(isControlCode(button.insert.value), button.insert.value).toBe(true);
        if (module.getBraille(tokensToData(buttonTokens(button)), cs) === "") silent.push(`${type}:${button.insert.value}`);
      }
    }
    // Om is a known control that the religious notation writes as nothing.
    expect(silent).toEqual(["religious:rel-om"]);
  });

  it.each([
    ["religious", "Alleluja", "Alleluia"],
    ["calendar", "/ ", "/"],
    ["chess", "0-0-0", "0-0-0"],
  ])("the %s button %j inserts %j", (type, glyph, text) => {
    const button = SPECIAL_PALETTES[type]!.flatMap((g) => g.buttons).find((b) => b.glyph === glyph)!;
    expect(buttonTokens(button).map((t) => (t.type === "char" ? t.character : "?")).join("")).toBe(text);
  });

  it("distinguishes characters from controls for the same glyph", () => {
    const find = (groups: PaletteGroup[], glyph: string) => groups.flatMap((g) => g.buttons).find((b) => b.glyph === glyph)!;
    expect(find(MATH_PALETTE, "√").insert).toEqual({ kind: "char", value: "√" });
    expect(find(SPECIAL_PALETTES.physics!, "√").insert).toEqual({ kind: "control", value: "sqrt" });
    expect(find(SPECIAL_PALETTES.graphs!, "▼").insert.kind).toBe("char");
    expect(find(SPECIAL_PALETTES.graphs!, "▲").insert.kind).toBe("control");
    expect(buttonTitle(find(MATH_PALETTE, "∂"))).toBe("Partial deriv.");
    expect(buttonTitle(find(MATH_PALETTE, "√"))).toBe("Square root");
    expect(buttonTitle(find(TAB_PALETTES.chemistry!, "₂"))).toBe("Subscript ₂");
  });
});

describe("symbol palette", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("indexes every control once, after the characters", () => {
    const index = symbolIndex();
    const controls = index.filter((e) => e.isControl);
    expect(controls.map((e) => (e.token.type === "control" ? e.token.control : ""))).toEqual([...CONTROL_CODES]);
    expect(new Set(index.map((e) => e.id)).size).toBe(index.length);
    expect(index.find((e) => e.id === "sym.non-breaking-space")!.label).toBe("⍽");
  });

  it("finds entries containing every word", () => {
    const capitals = searchSymbols("greek capital");
    expect(capitals.filter((e) => e.id.startsWith("greek.capital-"))).toHaveLength(24);
    expect(capitals.every((e) => !e.id.startsWith("greek.") || e.id.startsWith("greek.capital-"))).toBe(true);
    const dot6 = searchSymbols("dot 6");
    expect(dot6.length).toBeGreaterThan(0);
    expect(dot6.every((e) => e.isControl)).toBe(true);
    expect(paletteList("", []).length).toBe(200);
  });

  it("lists recent entries first for a blank query and keeps twelve, newest first", () => {
    let recent: string[] = [];
    for (let i = 0; i < 13; i++) recent = pushRecent(recent, `greek.${["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu", "nu"][i]}`);
    expect(recent).toHaveLength(12);
    expect(recent[0]).toBe("greek.nu");
    expect(recent).not.toContain("greek.alpha");
    recent = pushRecent(recent, "greek.eta");
    expect(recent.slice(0, 2)).toEqual(["greek.eta", "greek.nu"]);
    expect(recent).toHaveLength(12);
    expect(paletteList("  ", ["gone", "greek.pi"]).slice(0, 1).map((e) => e.id)).toEqual(["greek.pi"]);
  });

  it.each([
    ['["a","b"]', ["a", "b"]],
    ["not json", []],
    ['{"a":1}', []],
    ["[1,2]", []],
  ])("reads the stored recent list %s", (stored, expected) => {
    vi.stubGlobal("localStorage", { getItem: (k: string) => (k === RECENT_KEY ? stored : null), setItem: () => {} });
    expect(readRecent()).toEqual(expected);
  });

  it("rebuilds with the new language while English words still find entries", () => {
    const english = searchSymbols("square root").map((e) => e.id);
    localeSetting.set("cs");
    try {
      expect(searchSymbols("square root").map((e) => e.id)).toEqual(english);
    } finally {
      localeSetting.set("en");
    }
  });

  it("compares naturally", () => {
    expect(["page10", "Page2", "page1"].sort(compareNatural)).toEqual(["page1", "Page2", "page10"]);
  });
});

describe("type cell candidates", () => {
  it("matches localised or English names and commits by the rules of leaving the cell", () => {
    expect(typeCandidates("mat")[0]!.type).toBe("math");
    expect(typeCandidates("").length).toBe(ModuleRegistry.list().length);
    expect(typeForQuery("   ", 0)).toBe("text");
    expect(typeForQuery("HEADING 2", 0)).toBe("heading2");
    expect(typeForQuery("head", 1)).toBe("heading2");
    expect(typeForQuery("head", 99)).toBe("heading1");
    expect(typeForQuery("zzz", 0)).toBeNull();
  });
});

describe("ribbon tab rule", () => {
  it.each([
    ["home", true, "math", "math"],
    ["music", true, "math", "math"],
    ["book", true, "math", "book"],
    ["math", false, "math", "home"],
    ["view", false, undefined, "view"],
    ["home", true, undefined, "home"],
  ])("selected %s, editing %s, contextual %s → %s", (selected, editing, ctx, expected) => {
    const contextual = (id: string) => ["math", "music"].includes(id);
    expect(followEditing(selected, editing, ctx, contextual)).toBe(expected);
  });

  it("shows the fixed tabs, then the row's contextual one, and displays Home for a tab not shown", () => {
    expect(shownTabs(["home", "book"], "math")).toEqual(["home", "book", "math"]);
    expect(displayedTab("math", shownTabs(["home"], undefined))).toBe("home");
    expect(displayedTab("math", shownTabs(["home"], "math"))).toBe("math");
  });
});

describe("shortcuts", () => {
  it("lists 27 entries in five groups in order, their keys read from the actions, and maps the type hot keys", () => {
    const lines = shortcutLines(shortcutOf);
    expect(lines.map((l) => l.keys)).toEqual([
      "Type / F2 / Enter", "Enter", "Shift+Enter", "Esc", "Tab / Shift+Tab", "↑ ↓ ← →", "Ctrl+Z / Ctrl+Y", "Ctrl+Space",
      "Insert", "Ctrl+Enter", "Delete / Backspace", "Ctrl+Delete", "Shift+F2", "Ctrl+↑ / Ctrl+↓", "Ctrl+A", "Ctrl+C / X / V", "Click handle, Shift/Ctrl+click",
      "Ctrl+0", "Ctrl+1 / 2 / 3", "Ctrl+M", "Ctrl+R",
      "Ctrl+N / Ctrl+O", "Ctrl+S / Ctrl+Shift+S", "Ctrl+P",
      "F1", "F4, F6 – F10", "Ctrl+F1",
    ]);
    expect(shortcutGroups(lines).map((g) => g.group)).toEqual(["editing", "rows", "rowType", "file", "view"]);
    expect(["0", "1", "2", "3", "M", "r", "x"].map(rowTypeForHotKey)).toEqual(["text", "heading1", "heading2", "heading3", "math", "raw", null]);
  });
});
