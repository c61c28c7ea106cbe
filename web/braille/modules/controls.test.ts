import { beforeAll, describe, expect, it } from "vitest";
import { catalogues, formatDescriptor, loadCatalogue, localeSetting, type Locale } from "../../i18n";
import { cellMask } from "../types";
import { ControlCode, CONTROL_CODES, controlCatalogue, controlDefinition, dotsPhrase, type ControlCategory } from "./controls";
import type { NotationModule } from "./notation";
import { RowModuleRegistry } from "./registry";
import { registerModules } from "./register";

function notationModules(): NotationModule[] {
  const registry = new RowModuleRegistry();
  registerModules(registry);
  return registry
    .list()
    .map((info) => registry.get(info.type))
    .filter((m): m is NotationModule => "controls" in m);
}

/** Control id → the cells the modules give it (the first module's, with every disagreement listed). */
function moduleCells(): { cells: Map<string, string>; disagreements: string[] } {
  const cells = new Map<string, string>();
  const disagreements: string[] = [];
  for (const module of notationModules()) {
    for (const [id, braille] of module.controls) {
      const seen = cells.get(id);
      if (seen === undefined) cells.set(id, braille);
      else if (seen !== braille) disagreements.push(`${module.type}: ${id}`);
    }
  }
  return { cells, disagreements };
}

/** Braille text back to the dot notation of the descriptions ("4 2356"). */
function toDots(braille: string): string {
  return [...braille]
    .map((c) => {
      const mask = cellMask(c);
      return [1, 2, 3, 4, 5, 6, 7, 8].filter((d) => mask & (1 << (d - 1))).join("");
    })
    .join(" ");
}

const NO_MODULE_CELL = [
  "cap-letter", "cap-word", "cap-passage", "cap-term", "grade1-word", "grade1-passage", "grade1-term",
  "number", "letter", "fill-blank", "italic-open", "italic-close", "bold-open", "bold-close",
  "underline-open", "underline-close",
];

describe("control catalogue", () => {
  it("defines each of the 199 controls once, in enumeration order", () => {
    expect(CONTROL_CODES).toHaveLength(199);
    expect(new Set(CONTROL_CODES).size).toBe(199);
    expect(Object.keys(controlCatalogue)).toEqual(CONTROL_CODES);
  });

  it("has the categories with their sizes", () => {
    const counts: Partial<Record<ControlCategory, number>> = {};
    for (const id of CONTROL_CODES) counts[controlCatalogue[id].category] = (counts[controlCatalogue[id].category] ?? 0) + 1;
    expect(counts).toEqual({
      music: 61, science: 24, logic: 18, chess: 16, graphs: 15, religious: 11, chemistry: 11, astronomy: 10,
      math: 8, emphasis: 6, cap: 4, grade1: 3, numeric: 3, phonetics: 3, code: 2, physics: 2, electronics: 1,
      calendar: 1,
    });
  });

  it.each<[ControlCode, string, string, string, ControlCategory]>([
    [ControlCode.CapitalLetter, "CapitalLetter", "⬆", "Capital Letter", "cap"],
    [ControlCode.FillBlank, "FillBlank", "▮", "Fill-in gap", "numeric"],
    [ControlCode.NotEqual, "NotEqual", "≠", "Not Equal", "science"],
    [ControlCode.ChessKnightBlack, "ChessKnightBlack", "♞", "Black Knight", "chess"],
    [ControlCode.ChessDash, "ChessDash", "–", "Chess Dash", "chess"],
    [ControlCode.AstroStarFilled, "AstroStarFilled", "★", "Star (filled)", "astronomy"],
    [ControlCode.MusicNoteC1, "MusicNoteC1", "C\u{1D15D}", "C Whole", "music"],
    [ControlCode.MusicNoteD2, "MusicNoteD2", "D\u{1D15E}", "D Half", "music"],
    [ControlCode.MusicNoteE4, "MusicNoteE4", "E\u2669", "E Quarter", "music"],
    [ControlCode.MusicNoteF8, "MusicNoteF8", "F\u266A", "F Eighth", "music"],
    [ControlCode.MusicNoteG16, "MusicNoteG16", "G\u266C", "G Sixteenth", "music"],
    [ControlCode.MusicRest16, "MusicRest16", "\u{1D13F}", "Sixteenth Rest", "music"],
    [ControlCode.MusicOctave3, "MusicOctave3", "O3", "3rd Octave", "music"],
    [ControlCode.MusicInterval8, "MusicInterval8", "I8", "8th Interval", "music"],
    [ControlCode.MusicTrebleClef, "MusicTrebleClef", "\u{1D11E}", "Treble Clef", "music"],
    [ControlCode.Om, "Om", "ॐ", "Om", "religious"],
    [ControlCode.StatMean, "StatMean", "x̄", "Arithmetic Mean", "science"],
    [ControlCode.TimeColon, "TimeColon", "\u2236", "Time Separator", "calendar"],
    [ControlCode.ChemOrbitalRight, "ChemOrbitalRight", "┤", "Orbital Right", "chemistry"],
  ])("%s is %s with its glyph, label and category", (id, member, abbr, label, category) => {
    const def = controlCatalogue[id];
    expect(def.abbr).toBe(abbr);
    expect(def.category).toBe(category);
    expect(def.label).toEqual({ id: `control.${member}.label`, defaultMessage: label });
    expect(def.description.id).toBe(`control.${member}.description`);
  });

  it("keeps glyphs short and every text a valid message that formats to its English default", () => {
    for (const id of CONTROL_CODES) {
      const def = controlCatalogue[id];
      expect([...def.abbr].length, id).toBeGreaterThanOrEqual(1);
      expect([...def.abbr].length, id).toBeLessThanOrEqual(3);
      expect(formatDescriptor(def.label)).toBe(def.label.defaultMessage);
      expect(formatDescriptor(def.description)).toBe(def.description.defaultMessage);
    }
  });

  it.each([
    ["cap-word", "Marks the next word as uppercase. Braille: dots 6-6."],
    ["cap-term", "Ends a capital-passage block. Braille: dots 6-3."],
    ["grade1-passage", "Switches all text until terminator to Grade 1. Braille: dots 5-6, 5-6."],
    ["fill-blank", "A gap the reader fills in. Braille: full cell (dots 1-2-3-4-5-6)."],
    ["italic-close", "Closes italic emphasis. Braille: dots 4-6, 3."],
    ["frac-open", "Opens a fraction expression. Braille: dots 1-4-5-6."],
    ["frac-close", "Closes a fraction expression. Braille: dots 3-4."],
    ["code-open", "Opens a code block (programming extension)."],
    ["rel-om", "Om / Aum sacred symbol."],
    ["stat-mean", "Mean indicator (x-bar). Braille: dots 5 + dots 1-3-4-6."],
    ["arcmin", "Arcminute (angular unit, 1/60°). Braille: dot 5."],
    ["ohm", "Ohm — unit of electrical resistance. Braille: dots 2-4-5-6."],
    ["m-bar", "Bar line or dash. Braille: dots 3-6."],
    ["chess-king-w", "White king chess piece. Braille: dots 1-3."],
    ["m-n-c1", "C Whole note. Braille: dots 1-3-4-5-6."],
    ["m-r-1", "Whole rest. Braille: dots 1-3-4."],
    ["m-o-4", "4th Octave (Middle C). Braille: dot 5."],
    ["m-i-8", "8th Interval (Octave). Braille: dots 3-6."],
    ["m-i-2", "2nd Interval. Braille: dots 3-4."],
  ])("describes %s", (id, text) => {
    expect(controlDefinition(id)?.description.defaultMessage).toBe(text);
  });

  it("has no definition for an id written elsewhere", () => {
    expect(controlDefinition("hologram")).toBeUndefined();
    expect(controlDefinition("toString")).toBeUndefined();
  });

  it.each<[string, Locale, string]>([
    ["6", "en", "dot 6"],
    ["235", "en", "dots 2-3-5"],
    ["46 3", "en", "dots 4-6, 3"],
    ["4 2356", "en", "dots 4, 2-3-5-6"],
    ["6", "cs", "bod 6"],
    ["46 3", "cs", "body 4-6, 3"],
  ])("states the dots %s in %s as %s", (cells, locale, phrase) => {
    expect(dotsPhrase(cells, locale)).toBe(phrase);
  });
});

describe("Czech control descriptions", () => {
  beforeAll(() => loadCatalogue("cs"));

  it("state the same dots as the English ones, and only they", () => {
    const dotsOf = (text: string) => text.split(" Braille: ")[1]?.replace(/[^\d,+-]/g, "");
    const differing = CONTROL_CODES.filter((id) => {
      const { id: messageId, defaultMessage } = controlCatalogue[id].description;
      const czech = catalogues.cs[messageId];
      return czech === undefined || dotsOf(czech) !== dotsOf(defaultMessage) || czech.split(" Braille: ").length > 2;
    });
    expect(differing).toEqual([]);
  });

  it.each([
    ["cap-letter", "Označí následující písmeno jako velké. Braille: bod 6."],
    ["fill-blank", "Mezera, kterou čtenář doplní. Braille: plný znak (body 1-2-3-4-5-6)."],
    ["stat-mean", "Značka aritmetického průměru (x s pruhem). Braille: bod 5 + body 1-3-4-6."],
    ["grade1-passage", "Přepne veškerý text až po ukončovací znak do plnopisu. Braille: body 5-6, 5-6."],
    ["rel-om", "Posvátná slabika óm (aum)."],
  ])("describe %s in Czech", (id, text) => {
    localeSetting.set("cs");
    try {
      expect(formatDescriptor(controlDefinition(id)!.description)).toBe(text);
    } finally {
      localeSetting.set("auto");
    }
  });
});

describe("controls and the notation modules", () => {
  const { cells, disagreements } = moduleCells();

  it("maps only catalogued controls, each with one cell wherever it is mapped", () => {
    expect([...cells.keys()].filter((id) => controlDefinition(id) === undefined)).toEqual([]);
    expect(disagreements).toEqual([]);
  });

  it("leaves exactly the capital, grade 1, number, letter, gap and emphasis controls without a cell", () => {
    expect(CONTROL_CODES.filter((id) => !cells.has(id))).toEqual(NO_MODULE_CELL);
    expect(CONTROL_CODES.filter((id) => (cells.get(id) ?? "") !== "")).toHaveLength(182);
    expect(cells.get("rel-om")).toBe("");
  });

  it("states in each description the cells the modules write", () => {
    // Given in their own words: the fractions, the mean, and the code blocks (no dots).
    const stated = new Set(["frac-open", "frac-close", "stat-mean", "code-open", "code-close"]);
    const mismatches = [...cells]
      .filter(([id, braille]) => braille !== "" && !stated.has(id))
      .filter(([id, braille]) => !controlCatalogue[id as ControlCode].description.defaultMessage.endsWith(` Braille: ${dotsPhrase(toDots(braille))}.`))
      .map(([id]) => id);
    expect(mismatches).toEqual([]);
    // The fraction descriptions name other dots than the math module writes.
    expect(toDots(cells.get("frac-open")!)).toBe("23");
    expect(toDots(cells.get("frac-close")!)).toBe("56");
  });

  it("ends all but three descriptions with the dots", () => {
    const without = CONTROL_CODES.filter((id) => !controlCatalogue[id].description.defaultMessage.includes(" Braille: "));
    expect(without).toEqual(["code-open", "code-close", "rel-om"]);
  });
});
