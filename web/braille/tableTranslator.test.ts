import { describe, expect, it } from "vitest";
import { CZECH_ASCII_TABLE } from "./asciiTables";
import { toDots } from "./dots.testing";
import { CzechTranslator } from "./register";
import { TableTranslator } from "./tableTranslator";
import { SLOVAK_TABLE, buildCzechSpec, buildSlovakSpec } from "./tables";
import { BLANK_CELL, UNKNOWN_CELL, cellsFromDots } from "./types";

const cs = new CzechTranslator();
const sk = new TableTranslator(SLOVAK_TABLE);

describe("table translator engine (Czech)", () => {
  it.each([
    ["1,5", "3456, 1, 2, 15"],
    ["1, 5", "3456, 1, 2, blank, 3456, 15"],
    ["12 34", "3456, 1, 12, blank, 3456, 14, 145"],
    ["1.5.2", "3456, 1, 3, 15, 3, 12"],
    ["1:2", "3456, 1, 25, 3456, 12"],
    ["1,,2", "3456, 1, 2, 2, 3456, 12"],
    ["3a", "3456, 14, 5, 1"],
    ["3k", "3456, 14, 13"],
    ["3A", "3456, 14, 6, 1"],
    ["3á", "3456, 14, 16"],
    ["3.a", "3456, 14, 3, 5, 1"],
    ["3,j", "3456, 14, 2, 5, 245"],
    ["3 a", "3456, 14, blank, 1"],
    ["3-a", "3456, 14, 36, 1"],
    ["3ab", "3456, 14, 5, 1, 12"],
    ["10.5", "3456, 1, 245, 3, 15"],
    [",5", "2, 3456, 15"],
  ])("numbers: %j gives %s", (text, dots) => {
    expect(toDots(cs.translate(text))).toBe(dots);
  });

  it.each([
    ["ABc", "56, 1, 12, 5, 14"],
    ["AB c", "56, 1, 12, blank, 14"],
    ["Ab", "6, 1, 12"],
    ["A", "6, 1"],
    ["PDFko", "56, 1234, 145, 124, 5, 13, 135"],
    ["AB1", "56, 1, 12, 3456, 1"],
    ["AB.c", "56, 1, 12, 3, 14"],
    ["ABΣc", "56, 1, 12, 46, 234, 14"],
    ["ΣAB", "46, 234, 56, 1, 12"],
    ["AbC", "6, 1, 12, 6, 14"],
    ["ÄB", "56, 1, 15, 12"],
    ["Ä", "6, 1, 15"],
    ["ČR a SR", "56, 146, 1235, blank, 1, blank, 56, 234, 1235"],
  ])("capitals: %j gives %s", (text, dots) => {
    expect(toDots(cs.translate(text))).toBe(dots);
  });

  it("writes the Czech pangram", () => {
    expect(toDots(cs.translate("Příliš žluťoučký kůň úpěl ďábelské ódy."))).toBe(
      [
        "6, 1234, 2456, 34, 123, 24, 156",
        "2346, 123, 136, 1256, 135, 136, 146, 13, 12346",
        "13, 23456, 1246",
        "346, 1234, 126, 123",
        "1456, 16, 12, 15, 123, 234, 13, 345",
        "246, 145, 13456, 3",
      ].join(", blank, "),
    );
  });

  it.each([
    ["\u03A3", "46, 234"],
    ["\u03C3", "45, 234"],
    ["\u03C2", "45, 234"],
    ["\u03A9\u03C9", "46, 2356, 45, 2356"],
    ["ľ", "123456"],
    ["\u2260", "4, 2356"],
    ["\u2209", "4, 45, 15"],
    ["\u2026", "3, 3, 3"],
    ["\u2588", "123456"],
    ["\u20AC", "15, 136, 1235, 135"],
    ["\u00A9", "1246, 2456, 6, 14"],
    ["#", "6, 3456"],
    ["\u201E\u201C", "2356, 2356"],
    ["\u00AD\u2014", "36, 36"],
    ["\t\n\u00A0\r\u2028\u3000", "blank, blank, blank, blank, blank, blank"],
    ["e\u0301", "345"],
    ["E\u0301", "6, 345"],
    ["5 \u00B5m", "3456, 15, blank, 4, 134, 134"],
  ])("letters and symbols: %j gives %s", (text, dots) => {
    expect(toDots(cs.translate(text))).toBe(dots);
  });

  it.each([
    ["a\u263Ab", "1, \uFFFD, 12", [{ index: 1, char: "\u263A" }]],
    ["\u{1F600}a\u{1F642}", "\uFFFD, 1, \uFFFD", [{ index: 0, char: "\u{1F600}" }, { index: 2, char: "\u{1F642}" }]],
    ["e\u0301\u{1F600}", "345, \uFFFD", [{ index: 1, char: "\u{1F600}" }]],
    ["ĺŕô", "\uFFFD, \uFFFD, \uFFFD", [{ index: 0, char: "ĺ" }, { index: 1, char: "ŕ" }, { index: 2, char: "ô" }]],
    ["3\u4E2D", "3456, 14, \uFFFD", [{ index: 1, char: "\u4E2D" }]],
    ["", "", []],
  ])("lists untranslatable characters in %j", (text, dots, unknown) => {
    const result = cs.translateDetailed(text);
    expect(toDots(result.braille)).toBe(dots);
    expect(result.unknown).toEqual(unknown);
    expect(cs.translate(text)).toBe(result.braille);
  });

  it("starts every call afresh", () => {
    cs.translate("AB3");
    expect(toDots(cs.translate("a"))).toBe("1");
    expect(toDots(cs.translate("Bc"))).toBe("6, 12, 14");
  });

  it("turns line breaks into blank cells", () => {
    expect(cs.translate("a\nb")).not.toContain("\n");
  });
});

describe("Slovak differences", () => {
  it.each([
    ["ABc", "6, 6, 1, 12, 56, 14"],
    ["PDFko", "6, 6, 1234, 145, 124, 56, 13, 135"],
    ["ä", "4"],
    ["ľ", "456"],
    ["ĺ", "46"],
    ["ŕ", "12356"],
    ["ô", "23456"],
    ["w", "2456"],
    ["ř", "2456"],
    ["ö", "135, 15"],
    ["a.", "1, 256"],
    ["10.5", "3456, 1, 245, 256, 15"],
    ["1,5", "3456, 1, 2, 15"],
    ["'\u2019", "3, 3"],
    ["+", "235"],
    ["§", "46, 346"],
    ["_", "46, 36"],
    ["\u00B5", "4, 134"],
    ["3.a", "3456, 14, 256, 5, 1"],
    ["\u2588\u00A0\u2026", "123456, blank, 3, 3, 3"],
  ])("%j gives %s", (text, dots) => {
    expect(toDots(sk.translate(text))).toBe(dots);
  });

  it("has no Greek letters", () => {
    expect(sk.translateDetailed("σΣ")).toEqual({
      braille: UNKNOWN_CELL + UNKNOWN_CELL,
      unknown: [
        { index: 0, char: "σ" },
        { index: 1, char: "Σ" },
      ],
    });
  });
});

describe("Czech and Slovak tables", () => {
  it("have the expected sizes and ids, and reach every symbol", () => {
    const czech = buildCzechSpec();
    const slovak = buildSlovakSpec();
    expect(czech.symbols.size).toBe(69);
    expect(czech.letters.size).toBe(41 + 4 + 25 + 24);
    expect([...czech.letters.keys()].filter((k) => /\p{Script=Greek}/u.test(k))).toHaveLength(49);
    expect([...slovak.letters.keys()].filter((k) => /\p{Script=Greek}/u.test(k))).toHaveLength(0);
    expect([cs.id, cs.displayName, sk.id, sk.displayName]).toEqual(["cs", "Czech Braille", "sk", "Slovak Braille"]);
    expect(czech.symbols.get(" ")).toBe(BLANK_CELL);
    // Every symbol reaches its cells on its own, also one that is a letter (the micro sign).
    const tables = [[cs, czech], [sk, slovak]] as const;
    for (const [translator, table] of tables) {
      for (const [ch, cells] of table.symbols) expect([ch, translator.translate(ch)]).toEqual([ch, cells]);
    }
  });

  it("agree with the Czech ASCII braille table on every letter it holds", () => {
    const czech = buildCzechSpec();
    CZECH_ASCII_TABLE.chars.forEach((ch, mask) => {
      if (/\p{L}/u.test(ch)) expect(czech.letters.get(ch)).toBe(String.fromCharCode(0x2800 + mask));
    });
  });

  it("refuse to build from a table that lacks a marked symbol", () => {
    const broken = { ...CZECH_ASCII_TABLE, chars: CZECH_ASCII_TABLE.chars.map((c) => (c === "§" ? "Ŧ" : c)) };
    expect(() => buildCzechSpec(broken)).toThrow("Not in the Czech table: §");
    expect(() => buildSlovakSpec(broken)).toThrow("Not in the Czech table: §");
  });

  it("use the given digits and fall back to the a to j cells", () => {
    const tables = { ...buildCzechSpec(), digits: new Map([["1", cellsFromDots("2")]]) };
    expect(toDots(new TableTranslator(tables).translate("12"))).toBe("3456, 2, 12");
  });
});
