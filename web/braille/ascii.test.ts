import { describe, expect, it } from "vitest";
import {
  ASCII_BRAILLE_TABLES,
  CZECH_ASCII_TABLE,
  NABCC_ASCII_TABLE,
  asciiTableById,
  brailleToAscii,
} from "./asciiTables";
import { applyEmbosserCoding, parseEmbosserCoding } from "./coding";
import { WINDOWS_1250_HIGH, encodeAscii, encodeAsciiBraille, encodeWindows1250 } from "./encoders";
import { cellFromDots, cellMask, cellsFromDots } from "./types";

const maskOf = (dots: string) => cellMask(cellFromDots(dots));

describe("ASCII braille tables", () => {
  it("lists the two tables in order, each with 64 distinct characters", () => {
    expect(ASCII_BRAILLE_TABLES.map((t) => [t.id, t.name, t.encoding])).toEqual([
      ["cs", "Czech (Index Braille, CP1250)", "windows-1250"],
      ["nabcc", "North American ASCII Braille", "ascii"],
    ]);
    for (const t of ASCII_BRAILLE_TABLES) {
      expect(t.chars).toHaveLength(64);
      expect(new Set(t.chars).size).toBe(64);
      for (const ch of t.chars) expect(ch).toHaveLength(1);
    }
  });

  // The Czech letters and the marked symbols are given as dot strings
  // separately from the grid, so this cross-checks the grid character by character.
  it.each([
    ["a", "1"], ["b", "12"], ["c", "14"], ["d", "145"], ["e", "15"], ["f", "124"], ["g", "1245"],
    ["h", "125"], ["i", "24"], ["j", "245"], ["k", "13"], ["l", "123"], ["m", "134"], ["n", "1345"],
    ["o", "135"], ["p", "1234"], ["q", "12345"], ["r", "1235"], ["s", "234"], ["t", "2345"],
    ["u", "136"], ["v", "1236"], ["w", "12356"], ["x", "1346"], ["y", "13456"], ["z", "1356"],
    ["á", "16"], ["č", "146"], ["ď", "1456"], ["é", "345"], ["ě", "126"], ["í", "34"], ["ň", "1246"],
    ["ó", "246"], ["ř", "2456"], ["š", "156"], ["ť", "1256"], ["ú", "346"], ["ů", "23456"],
    ["ý", "12346"], ["ž", "2346"],
    [",", "2"], [";", "23"], [":", "25"], [".", "3"], ["!", "235"], ["?", "26"], ["'", "4"],
    ["(", "236"], [")", "356"], ["-", "36"], ["+", "256"], ['"', "2356"], ["/", "12456"],
    ["*", "35"], ["|", "456"], ["§", "123456"], [" ", ""],
  ])("Czech table has %j at dots %s", (ch, dots) => {
    expect(CZECH_ASCII_TABLE.chars[maskOf(dots)]).toBe(ch);
  });

  it("places the remaining Czech characters", () => {
    expect(["%", "&", "}", "$", "@", "#"].map((ch) => CZECH_ASCII_TABLE.chars.indexOf(ch))).toEqual(
      ["5", "45", "6", "46", "56", "3456"].map(maskOf),
    );
  });

  it.each([
    ["1", "2"], ["2", "23"], ["3", "25"], ["4", "256"], ["5", "26"], ["6", "235"], ["7", "2356"],
    ["8", "236"], ["9", "35"], ["0", "356"], ["W", "2456"], ["=", "123456"], ["?", "1456"],
    ["@", "4"], ["_", "456"], [",", "6"], [".", "46"], [";", "56"], ["\\", "1256"], ["^", "45"],
  ])("NABCC table has %j at dots %s", (ch, dots) => {
    expect(NABCC_ASCII_TABLE.chars[maskOf(dots)]).toBe(ch);
  });

  it("NABCC letters other than W sit where the Czech letters do", () => {
    for (const letter of "abcdefghijklmnopqrstuvxyz") {
      expect(NABCC_ASCII_TABLE.chars.indexOf(letter.toUpperCase())).toBe(CZECH_ASCII_TABLE.chars.indexOf(letter));
    }
  });

  it("falls back to the Czech table for an unknown id", () => {
    expect(asciiTableById("nabcc")).toBe(NABCC_ASCII_TABLE);
    expect(asciiTableById("cs")).toBe(CZECH_ASCII_TABLE);
    expect(asciiTableById("braille-x")).toBe(CZECH_ASCII_TABLE);
  });
});

describe("brailleToAscii", () => {
  it.each([
    ["\u28C0", " ", " "],
    ["\u283F", "§", "="],
    ["\u28FF", "§", "="],
    ["\uFFFD", "?", "?"],
    ["\f\n", "\f\n", "\f\n"],
    [cellsFromDots("125 15 123 123 135"), "hello", "HELLO"],
    ["x\u2801é😀", "xaé😀", "xAé😀"],
    ["\uD800\u2801\uDC00", "\uD800a\uDC00", "\uD800A\uDC00"],
  ])("%j gives %j (Czech) and %j (NABCC)", (braille, czech, nabcc) => {
    expect(brailleToAscii(braille, CZECH_ASCII_TABLE)).toBe(czech);
    expect(brailleToAscii(braille, NABCC_ASCII_TABLE)).toBe(nabcc);
  });
});

describe("encoders", () => {
  it.each([
    ["€ő§", CZECH_ASCII_TABLE, [0x80, 0xf5, 0xa7]],
    ["aZ~", CZECH_ASCII_TABLE, [0x61, 0x5a, 0x7e]],
    ["ěščřžýáíéůú", CZECH_ASCII_TABLE, [0xec, 0x9a, 0xe8, 0xf8, 0x9e, 0xfd, 0xe1, 0xed, 0xe9, 0xf9, 0xfa]],
    ["é", NABCC_ASCII_TABLE, [63]],
    ["😀", CZECH_ASCII_TABLE, [63]],
    ["😀", NABCC_ASCII_TABLE, [63]],
    ["a😀b", CZECH_ASCII_TABLE, [0x61, 63, 0x62]],
    ["\u4E2D", CZECH_ASCII_TABLE, [63]],
    ["\uD800x", CZECH_ASCII_TABLE, [63, 0x78]],
    ["", NABCC_ASCII_TABLE, []],
  ])("encodeAsciiBraille(%j, %s)", (text, table, bytes) => {
    expect(Array.from(encodeAsciiBraille(text, table))).toEqual(bytes);
  });

  it("matches the published windows-1250 code page byte for byte", () => {
    const decoder = new TextDecoder("windows-1250");
    const unassigned = [0x81, 0x83, 0x88, 0x90, 0x98];
    for (let byte = 0x80; byte <= 0xff; byte++) {
      const code = WINDOWS_1250_HIGH[byte - 0x80];
      if (unassigned.includes(byte)) {
        expect(code).toBeNull();
        continue;
      }
      expect(code).toBe(decoder.decode(Uint8Array.of(byte)).codePointAt(0));
      expect(Array.from(encodeWindows1250(String.fromCodePoint(code!)))).toEqual([byte]);
    }
  });

  it("never produces an unassigned windows-1250 byte", () => {
    let all = "";
    for (let code = 0; code < 0x10000; code++) {
      if (code < 0xd800 || code > 0xdfff) all += String.fromCharCode(code);
    }
    const bytes = encodeWindows1250(all);
    for (const byte of [0x81, 0x83, 0x88, 0x90, 0x98]) expect(bytes.includes(byte)).toBe(false);
  });

  it("encodes ASCII as itself and everything else as ?", () => {
    expect(Array.from(encodeAscii("A\u007F\u0080ž"))).toEqual([0x41, 0x7f, 63, 63]);
  });
});

describe("embosser coding", () => {
  const items = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(0x41 + (i % 26)));

  it.each([63, 65, 1])("refuses %i items", (n) => {
    expect(parseEmbosserCoding(items(n).join(","))).toBeUndefined();
  });

  it.each([
    ["07", "\u0007"],
    ["7", "7"],
    ["65", "A"],
    [" 65", "A"],
    ["65 ", "A"],
    ["x", "x"],
    [" ", " "],
    ["", ""],
    ["ab", "\u0000"],
    ["6 5", "\u0000"],
    ["-1", "\u0000"],
    ["0x41", "\u0000"],
    ["9999999", "\u0000"],
  ])("reads the item %j as %j", (item, value) => {
    const parts = items(64);
    parts[5] = item;
    expect(parseEmbosserCoding(parts.join(","))?.[5]).toBe(value);
  });

  it("recodes table characters and drops those with an empty item", () => {
    const coding = [...CZECH_ASCII_TABLE.chars];
    coding[1] = "X"; // a
    coding[3] = ""; // b
    coding[34] = "\u0007"; // ? (dots 2-6)
    const parsed = parseEmbosserCoding(coding.join(","))!;
    // "," itself is an item separator, so its item must be written as a code.
    expect(parsed).toBeUndefined();
    coding[2] = "44";
    const good = parseEmbosserCoding(coding.join(","))!;
    const ascii = brailleToAscii(cellsFromDots("1 12 2 14") + "\uFFFD" + "\f", CZECH_ASCII_TABLE);
    expect(applyEmbosserCoding(ascii + "Ω", CZECH_ASCII_TABLE, good)).toBe("X,c\u0007\fΩ");
  });

  it("copies characters outside the table exactly, lone surrogates included", () => {
    const identity = parseEmbosserCoding(CZECH_ASCII_TABLE.chars.map((ch) => String(ch.charCodeAt(0))).join(","))!;
    const surrogateItem = [...identity];
    surrogateItem[1] = "\uD83D";
    for (const coding of [identity, surrogateItem, [...identity.slice(0, 63), ""]]) {
      const text = "\uD800ab\uDC00😀\f";
      const expected = text.replace("a", coding[1]!) + coding[63];
      expect(applyEmbosserCoding(text + "§", CZECH_ASCII_TABLE, coding)).toBe(expected);
    }
  });

  it("recodes the ? of an untranslatable character like the table's own ?", () => {
    const coding = NABCC_ASCII_TABLE.chars.map((_, i) => String(100 + i));
    const parsed = parseEmbosserCoding(coding.join(","))!;
    const ascii = brailleToAscii("\uFFFD" + cellFromDots("1456"), NABCC_ASCII_TABLE);
    expect(applyEmbosserCoding(ascii, NABCC_ASCII_TABLE, parsed)).toBe(String.fromCharCode(157, 157));
  });
});
