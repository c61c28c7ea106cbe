import { describe, expect, it } from "vitest";
import {
  HorizontalRuleModule,
  LatexModule,
  PageBreakModule,
  RawModule,
  SourceNoteModule,
  TextModule,
  heading1Module,
  heading2Module,
  heading3Module,
} from "./basic";
import { ch, ctl, data, dots, runTranslator } from "./testing";
import type { RowModule } from "./types";

const LATEX_SIGN = dots("6, 123");

describe("basic modules", () => {
  it.each<[string, RowModule, string, string]>([
    ["raw braille as typed", RawModule, "⠁⠃x", "⠁⠃x"],
    ["text through the translator", TextModule, "Ahoj 12", "[Ahoj 12]"],
    ["heading 1 as text", heading1Module, "Úvod", "[Úvod]"],
    ["heading 2 as text", heading2Module, "Úvod", "[Úvod]"],
    ["heading 3 as text", heading3Module, "Úvod", "[Úvod]"],
    ["LaTeX behind its sign, untranslated", LatexModule, "x^2", `${LATEX_SIGN}x^2`],
    ["page break", PageBreakModule, "anything", "\f"],
    ["source note: no braille", SourceNoteModule, "Učebnice, s. 12", ""],
  ])("%s", (_name, module, input, braille) => {
    expect(module.getBraille(input, runTranslator)).toBe(braille);
  });

  it("translates only the characters of a text or heading row in token form", () => {
    const row = data(ctl("cap-letter"), ch("a"), ctl("fill-blank"), ch("b"), ctl("italic-open"));
    for (const module of [TextModule, heading1Module, heading2Module, heading3Module]) {
      expect(module.getBraille(row, runTranslator)).toBe("[a\u2588b]");
    }
  });

  it.each<[string, number | undefined, string]>([
    ["40 cells when the line length is unknown", undefined, dots("36").repeat(40)],
    ["the line length when known", 28, dots("36").repeat(28)],
    ["nothing for a line length of 0", 0, ""],
  ])("draws a horizontal rule of %s", (_name, lineLength, braille) => {
    expect(HorizontalRuleModule.getBraille("ignored text", runTranslator, lineLength)).toBe(braille);
  });

  it("gives headings their own types and names", () => {
    expect([heading1Module, heading2Module, heading3Module].map((m) => [m.type, m.displayName])).toEqual([
      ["heading1", "Heading 1"],
      ["heading2", "Heading 2"],
      ["heading3", "Heading 3"],
    ]);
  });
});

describe("rows taken as stored never print the token form", () => {
  const tokenRow = data(ch("x"), ctl("fill-blank"), ch("^"), ctl("cap-letter"), ch("2"));

  it.each<[string, RowModule, string]>([
    ["raw", RawModule, "x^2"],
    ["latex", LatexModule, `${LATEX_SIGN}x^2`],
    ["source-note", SourceNoteModule, ""],
  ])("%s decodes its characters and drops controls", (_name, module, braille) => {
    const out = module.getBraille(tokenRow, runTranslator);
    expect(out).toBe(braille);
    expect(out).not.toContain("TE1");
  });

  it.each([
    ["plain text that starts like the token form", "TE1 and more"],
    ["the bare prefix", "TE1"],
    ["a prefix followed by non-token JSON", 'TE1[{"a":1}]'],
  ])("leaves %s unchanged", (_name, stored) => {
    expect(RawModule.getBraille(stored, runTranslator)).toBe(stored);
    expect(LatexModule.getBraille(stored, runTranslator)).toBe(LATEX_SIGN + stored);
  });

  it("keeps plain text beginning with the prefix that was stored in token form", () => {
    const stored = data(...[..."TE1x"].map(ch));
    expect(stored).not.toBe("TE1x");
    expect(RawModule.getBraille(stored, runTranslator)).toBe("TE1x");
  });
});
