import { describe, expect, it } from "vitest";
import { textToTokens } from "../../book";
import { translateNotation } from "./notation";
import { ChemistryModule, MathModule, PhoneticsModule } from "./science";
import { ch, ctl, data, dots, runTranslator } from "./testing";

const cp = (hex: string) => String.fromCodePoint(parseInt(hex, 16));

describe("translateNotation", () => {
  const symbols = new Map([["×", dots("346")]]);
  const controls = new Map([["frac-open", dots("23")]]);

  it("hands the characters between symbols and controls to the translator run by run", () => {
    const tokens = [ch("2"), ch("×"), ch("3"), ch("4"), ctl("frac-open"), ch("a"), ch("b")];
    expect(translateNotation(tokens, symbols, controls, runTranslator)).toBe(`[2]${dots("346")}[34]${dots("23")}[ab]`);
  });

  it("writes nothing for an unmapped control and nothing for an empty row", () => {
    expect(translateNotation([ch("a"), ctl("italic-open"), ch("b")], symbols, controls, runTranslator)).toBe("[a][b]");
    expect(translateNotation([], symbols, controls, runTranslator)).toBe("");
    expect(MathModule.getBraille("", runTranslator)).toBe("");
  });
});

describe("math", () => {
  // Character by code point, as the table gives them.
  it.each([
    ["221A", "146"], ["221E", "1345"], ["222B", "2346"], ["2202", "1456"], ["00D7", "346"],
    ["2212", "36"], ["00B7", "3"], ["2200", "1236"], ["2203", "134"], ["2208", "15"],
    ["2282", "12346"], ["2283", "13456"], ["2229", "256"], ["222A", "356"], ["2205", "1356"],
    ["2227", "26"], ["2228", "35"], ["00AC", "256"], ["2039", "126"], ["203A", "345"],
    ["00F7", "256"], ["2264", "126, 2356"], ["2265", "345, 2356"], ["2261", "456, 2356"], ["223C", "35"],
  ])("U+%s is %s", (hex, cells) => {
    expect(MathModule.symbols.get(cp(hex))).toBe(dots(cells));
  });

  it("writes ≤, ≥ and ≡ as their strict sign and the equals cell, never as <, > or =", () => {
    for (const [sign, control, cells, strict] of [
      ["≤", "leq", "126, 2356", "‹"],
      ["≥", "geq", "345, 2356", "›"],
      ["≡", "logic-equiv", "456, 2356", "="],
    ] as const) {
      expect(MathModule.getBraille(sign, runTranslator)).toBe(dots(cells));
      expect(MathModule.getBraille(data(ctl(control)), runTranslator)).toBe(dots(cells));
      expect(MathModule.getBraille(sign, runTranslator)).not.toBe(MathModule.getBraille(strict, runTranslator));
    }
    expect(MathModule.getBraille("x ≤ 3", runTranslator)).not.toBe(MathModule.getBraille("x ‹ 3", runTranslator));
  });

  it("writes a negated sign as dot 4 and the sign it negates", () => {
    const equals = dots("2356");
    const element = dots("15");
    expect(MathModule.getBraille("≠", runTranslator)).toBe(dots("4") + equals);
    expect(MathModule.getBraille("∉", runTranslator)).toBe(dots("4") + element);
    expect(MathModule.getBraille(data(ctl("neq")), runTranslator)).toBe(dots("4, 2356"));
    expect(MathModule.getBraille("≠", runTranslator)).not.toBe(MathModule.getBraille("≡", runTranslator));
    expect(MathModule.getBraille("∉", runTranslator)).not.toBe(MathModule.getBraille("∈", runTranslator));
  });

  it.each([
    ["α", "45, 1"], ["η", "45, 345"], ["θ", "45, 125"], ["ς", "45, 234"], ["ω", "45, 2456"],
    ["Ω", "46, 2456"], ["Σ", "46, 234"], ["Α", "46, 1"], ["Χ", "46, 14"],
  ])("writes Greek %s as %s", (letter, cells) => {
    expect(MathModule.getBraille(letter, runTranslator)).toBe(dots(cells));
  });

  it("has the 27 signs, all 24 Greek capitals and 25 small letters", () => {
    expect(MathModule.symbols.size).toBe(27 + 24 + 25);
    const greek = [...MathModule.symbols.keys()].filter((c) => /\p{Script=Greek}/u.test(c));
    expect(greek.filter((c) => c === c.toUpperCase() && c !== c.toLowerCase())).toHaveLength(24);
    expect(greek.filter((c) => c === c.toLowerCase())).toHaveLength(25);
  });

  it.each([
    ["√x", [ch("√"), ch("x")], `${dots("146")}[x]`],
    ["a fraction", [ctl("frac-open"), ch("1"), ctl("frac-close")], `${dots("23")}[1]${dots("56")}`],
    ["an italic control", [ch("a"), ctl("italic-open"), ch("b")], "[a][b]"],
    ["hyphen-minus and minus sign", [ch("a"), ch("-"), ch("b"), ch("\u2212"), ch("c")], `[a-b]${dots("36")}[c]`],
    ["a capital control", [ctl("cap-letter"), ch("x")], "[x]"],
    ["a fill-in gap", [ch("x"), ctl("fill-blank")], "[x]"],
  ])("%s", (_name, tokens, braille) => {
    expect(MathModule.getBraille(data(...tokens), runTranslator)).toBe(braille);
  });

  it("maps 28 controls", () => {
    expect(MathModule.controls.size).toBe(28);
    expect(MathModule.controls.get("logic-equiv")).toBe(dots("456, 2356"));
    expect(MathModule.controls.get("stat-sum")).toBe(dots("234"));
  });
});

describe("phonetics", () => {
  it.each([
    ["0252", "1"], ["0251", "345, 1"], ["00E6", "16, 1"], ["0250", "4, 1"], ["0259", "246"],
    ["025B", "345, 15"], ["0153", "16, 15"], ["0264", "4, 135"], ["00F8", "4, 15"], ["026A", "4, 24"],
    ["028A", "345, 136"], ["028C", "345, 135"], ["0254", "4, 135"], ["026F", "4, 136"], ["00F0", "4, 145"],
    ["014B", "2346"], ["0278", "4, 124"], ["0280", "4, 1235"], ["00E7", "4, 16"], ["0283", "156"],
    ["0292", "2356"], ["02A1", "35"], ["02D9", "3"], ["03B2", "45, 12"], ["03B8", "45, 125"], ["03C7", "45, 14"],
  ])("U+%s is %s", (hex, cells) => {
    expect(PhoneticsModule.getBraille(cp(hex), runTranslator)).toBe(dots(cells));
  });

  it("has exactly the 26 symbols and its three controls", () => {
    expect(PhoneticsModule.symbols.size).toBe(26);
    expect(PhoneticsModule.getBraille(data(ctl("ipa-stress"), ctl("ipa-sec-stress"), ctl("ipa-long"), ctl("neq")), runTranslator))
      .toBe(dots("12456, 456, 56"));
  });

  it("opens the phonetics ribbon tab", () => {
    expect(PhoneticsModule.ribbonTab).toBe("fonetics");
  });
});

describe("chemistry", () => {
  it.each([
    ["2081", "2"], ["2082", "23"], ["2083", "25"], ["2084", "256"], ["2085", "26"],
    ["2086", "235"], ["2087", "2356"], ["2088", "236"], ["2089", "35"], ["2080", "356"],
    ["2192", "25"], ["21CC", "25, 256"],
  ])("U+%s is %s", (hex, cells) => {
    expect(ChemistryModule.getBraille(cp(hex), runTranslator)).toBe(dots(cells));
  });

  it("splits H₂O into runs around the subscript", () => {
    expect(ChemistryModule.getBraille("H₂O", runTranslator)).toBe(`[H]${dots("23")}[O]`);
  });

  it.each([
    ["chem-triple", "123456"], ["chem-branch-open", "12346"], ["chem-branch-close", "13456"],
    ["chem-cycle", "1245"], ["chem-benzene", "123456"], ["chem-electron", "5"], ["chem-epair", "56"],
    ["chem-eup", "1456"], ["chem-edown", "3456"], ["chem-orb-l", "12346"], ["chem-orb-r", "13456"],
  ])("control %s is %s", (id, cells) => {
    expect(ChemistryModule.getBraille(data(ctl(id)), runTranslator)).toBe(dots(cells));
  });

  it("has no other controls", () => {
    expect(ChemistryModule.controls.size).toBe(11);
    expect(ChemistryModule.getBraille(data(ctl("frac-open"), ctl("m-n-c4")), runTranslator)).toBe("");
  });
});

describe("notation rows read their token form", () => {
  it("keeps plain text as characters, the prefix included when it is not the token form", () => {
    expect(MathModule.getBraille("TE1", runTranslator)).toBe("[TE1]");
    expect(translateNotation(textToTokens("a×b"), MathModule.symbols, MathModule.controls, runTranslator)).toBe(
      `[a]${dots("346")}[b]`,
    );
  });
});
