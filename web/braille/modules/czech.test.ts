// The modules' own examples, worked through with the real Czech translator.
import { describe, expect, it } from "vitest";
import { brailleToAscii, CZECH_ASCII_TABLE } from "../asciiTables";
import { CzechTranslator } from "../register";
import { CharTranslator } from "../charTranslator";
import { ENGLISH_TABLE } from "../tables";
import { UNKNOWN_CELL } from "../types";
import { TextModule } from "./basic";
import { MusicModule } from "./music";
import { ChemistryModule, MathModule, PhoneticsModule } from "./science";
import { CalendarModule, ComputerModule } from "./special";
import { ch, ctl, data, dots } from "./testing";
import type { RowModule } from "./types";

const cs = new CzechTranslator();

describe("notation rows with the Czech translator", () => {
  it.each<[string, RowModule, string, string]>([
    ["2×3 restarts the number after the sign", MathModule, "2×3", "3456, 12, 346, 3456, 14"],
    ["√x", MathModule, "√x", "146, 1346"],
    ["a capital omega", MathModule, "Ω", "46, 2456"],
    ["÷ in a math row", MathModule, "÷", "256"],
    ["÷ in a text row", TextModule, "÷", "25"],
    ["a negated equals sign", MathModule, "a≠b", "1, 4, 2356, 12"],
    ["ə", PhoneticsModule, "ə", "246"],
    ["θ in a phonetics row", PhoneticsModule, "θ", "45, 125"],
    ["θ in a text row", TextModule, "θ", "45, 1456"],
    ["H₂O, each capital in its own run", ChemistryModule, "H₂O", "6, 125, 23, 6, 135"],
    ["→", ChemistryModule, "→", "25"],
  ])("%s", (_name, module, row, cells) => {
    expect(module.getBraille(row, cs)).toBe(dots(cells));
  });

  it("translates Allegro and puts the note directly after it", () => {
    const row = data(...[..."Allegro"].map(ch), ctl("m-n-c4"));
    expect(MusicModule.getBraille(row, cs)).toBe(dots("6, 1, 123, 123, 15, 1245, 1235, 135, 1456"));
  });

  it("gives a time colon its sign and a fresh number sign after it", () => {
    const typed = CalendarModule.getBraille("12:30", cs);
    expect(typed).toBe(cs.translate("12:30"));
    const row = data(ch("1"), ch("2"), ctl("cal-time-colon"), ch("3"), ch("0"));
    expect(CalendarModule.getBraille(row, cs)).toBe(`${cs.translate("12")}${dots("25")}${cs.translate("30")}`);
    expect(CalendarModule.getBraille(row, cs).startsWith(dots("3456"))).toBe(true);
    expect(cs.translate("30").startsWith(dots("3456"))).toBe(true);
  });

  it("writes the computer brackets to BRF without dots 7 and 8", () => {
    const braille = ComputerModule.getBraille("[x]", cs);
    expect(brailleToAscii(braille, CZECH_ASCII_TABLE)).toBe(`ó${brailleToAscii(cs.translate("x"), CZECH_ASCII_TABLE)}g`);
  });

  it("still marks characters in no map as unknown", () => {
    expect(MathModule.getBraille("☃", cs)).toBe(UNKNOWN_CELL);
    expect(MathModule.getBraille("☃", new CharTranslator(ENGLISH_TABLE))).toBe("☃");
  });
});

describe("text rows with the Czech translator", () => {
  it("ignores a capital-letter control: the capital sign comes from the letter's case", () => {
    expect(TextModule.getBraille(data(ctl("cap-letter"), ch("a")), cs)).toBe(cs.translate("a"));
    expect(TextModule.getBraille(data(ctl("cap-letter"), ch("A")), cs)).toBe(cs.translate("A"));
  });

  it("writes a fill-in gap as the full cell", () => {
    expect(TextModule.getBraille(data(ch("a"), ctl("fill-blank")), cs)).toBe(dots("1, 123456"));
  });
});
