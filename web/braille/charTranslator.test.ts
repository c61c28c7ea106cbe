import { describe, expect, it } from "vitest";
import { CharTranslator, type CharTable } from "./charTranslator";
import { toDots } from "./dots.testing";
import {
  BULGARIAN_TABLE,
  ENGLISH_TABLE,
  FINNISH_TABLE,
  FRENCH_TABLE,
  GERMAN_TABLE,
  GREEK_TABLE,
  HUNGARIAN_TABLE,
  ITALIAN_TABLE,
  POLISH_TABLE,
  PORTUGUESE_TABLE,
  RUSSIAN_TABLE,
  SPANISH_TABLE,
  UKRAINIAN_TABLE,
} from "./tables";
import type { Translator } from "./types";

const CHAR_TABLES: Record<string, CharTable> = {
  en: ENGLISH_TABLE,
  fr: FRENCH_TABLE,
  de: GERMAN_TABLE,
  it: ITALIAN_TABLE,
  es: SPANISH_TABLE,
  pt: PORTUGUESE_TABLE,
  fi: FINNISH_TABLE,
  hu: HUNGARIAN_TABLE,
  pl: POLISH_TABLE,
  gr: GREEK_TABLE,
  ru: RUSSIAN_TABLE,
  bu: BULGARIAN_TABLE,
  uk: UKRAINIAN_TABLE,
};

const translators: Record<string, Translator> = Object.fromEntries(
  Object.entries(CHAR_TABLES).map(([id, table]) => [id, new CharTranslator(table)]),
);

describe("per-character translators", () => {
  it.each([
    ["en", "Hello World", "6, 125, 15, 123, 123, 135, blank, 6, 2456, 135, 1235, 123, 145"],
    ["en", "ABC", "6, 1, 6, 12, 6, 14"],
    ["en", "3.5", "3456, 14, 256, 3456, 15"],
    ["en", "3a", "3456, 14, 1"],
    ["en", "12 3", "3456, 1, 12, blank, 3456, 14"],
    ["en", "(x)/£", "2356, 1346, 2356, 34, 123"],
    ["en", "a\u2013b\u2014", "1, 36, 36, 12, 36, 36, 36"],
    ["en", ",;:!?'-", "2, 23, 25, 235, 236, 3, 36"],
    ["de", "'", "6"],
    ["de", "Äß+", "6, 345, 2346, 235"],
    ["fi", "'!\"å", "5, 256, 56, 16"],
    ["fr", ".()", "3, 236, 356"],
    ["fr", "Éçœ", "6, 123456, 12346, 246"],
    ["it", "ìò", "34, 346"],
    ["es", "¿Qué?¡ñ!", "26, 6, 12345, 136, 2346, 26, 235, 12456, 235"],
    ["es", "ī()", "12456, 126, 345"],
    ["pt", "ãõò<>", "345, 246, 2456, 246, 135"],
    ["hu", "qzőű\\", "12346, 126, 12456, 23456, 16"],
    ["hu", "()", "2346, 1356"],
    ["pl", "Łódź/\\", "6, 126, 346, 145, 2346, 256, 1246"],
    ["gr", "\u03A3", "6, 234"],
    ["gr", "\u03B7\u03C9\u03AE;*", "345, 245, 345, 26, 16"],
    ["ru", "\u0401", "6, 16"],
    ["ru", "\u0439", "12346"],
    ["bu", "\u0439", "13456"],
    ["uk", "\u0439\u0491\u0454\u0456\u0457", "12346, 12456, 345, 13456, 1456"],
    ["ru", "\u041C\u0438\u0440?<>", "6, 134, 24, 1235, 26, 246, 135"],
  ])("%s: %j gives %s", (id, text, dots) => {
    expect(toDots(translators[id]!.translate(text))).toBe(dots);
  });

  it.each([
    ["é\t\n", "é\t\n"],
    ["\u2588", "\u2588"],
    ["\u00A0", "\u00A0"],
    ["e\u0301", "\u2811\u0301"],
    ["a\u{1F600}", "\u2801\u{1F600}"],
    ["\uD800", "\uD800"],
    ["\u03C3", "\u03C3"],
  ])("English copies %j through as %j", (text, braille) => {
    expect(translators.en!.translate(text)).toBe(braille);
  });

  it("never writes the unknown cell and offers no detailed translation", () => {
    const odd = "Ab1\u2588\u{1F600}é\u263A\u4E2D\u00A0\t\u0301\u03A9\u0416";
    for (const translator of Object.values(translators)) {
      expect(translator.translate(odd)).not.toContain("\uFFFD");
      expect(translator.translateDetailed).toBeUndefined();
    }
  });

  it("keys each alphabet in its own script", () => {
    const script: Record<string, RegExp> = { gr: /^\p{Script=Greek}$/u, ru: /^\p{Script=Cyrillic}$/u };
    script.bu = script.uk = script.ru!;
    for (const [id, table] of Object.entries(CHAR_TABLES)) {
      const expected = script[id] ?? /^\p{Script=Latin}$/u;
      for (const letter of table.letters.flatMap((layer) => Object.keys(layer))) expect(expected.test(letter), `${id} ${letter}`).toBe(true);
    }
  });
});
