import fontkit from "@pdf-lib/fontkit";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { EmbeddedFont, toUnicodeCMap } from "./pdfFonts";
import { PdfFile, pdfNumber, pdfText } from "./pdfFile";
import { FontError, TrueTypeFont, writeSfnt } from "./trueType";

const NOTO = "/usr/share/fonts/truetype/noto/";

// A glyph of one point whose xMin is its own number, so a copy can be told apart.
function simpleGlyph(marker: number): number[] {
  return [...i16(1), ...i16(marker), ...i16(0), ...i16(10), ...i16(10), ...u16(0), ...u16(0), 1, ...i16(5), ...i16(5)];
}

// A composite of the given glyphs; the first component carries a scale, which moves the next one on.
function compositeGlyph(parts: number[]): number[] {
  const out = [...i16(-1), ...i16(0), ...i16(0), ...i16(10), ...i16(10)];
  parts.forEach((g, i) => {
    const more = i < parts.length - 1 ? 0x20 : 0;
    const scaled = i === 0 ? 0x08 : 0;
    out.push(...u16(0x01 | more | scaled), ...u16(g), ...i16(1), ...i16(2));
    if (scaled) out.push(...u16(0x4000));
  });
  return out;
}

const pad4 = (n: number) => (n + 3) & ~3;
const u16 = (v: number) => [(v >> 8) & 255, v & 255];
const i16 = (v: number) => u16(v & 0xffff);
const u32 = (v: number) => [...u16(v >>> 16), ...u16(v & 0xffff)];

/** A cmap of one format-4 or format-12 subtable, one segment per character. */
function cmapTable(format: 4 | 12, map: [number, number][]): number[] {
  const sorted = [...map].sort((a, b) => a[0] - b[0]);
  let sub: number[];
  if (format === 4) {
    const segs = [...sorted, [0xffff, 1] as [number, number]];
    sub = [...u16(4), ...u16(0), ...u16(0), ...u16(segs.length * 2), ...u16(0), ...u16(0), ...u16(0)];
    sub.push(...segs.flatMap(([c]) => u16(c)), ...u16(0), ...segs.flatMap(([c]) => u16(c)));
    sub.push(...segs.flatMap(([c, g]) => u16((g - c) & 0xffff)), ...segs.flatMap(() => u16(0)));
    sub.splice(2, 2, ...u16(sub.length));
  } else {
    sub = [...u16(12), ...u16(0), ...u32(16 + sorted.length * 12), ...u32(0), ...u32(sorted.length)];
    for (const [c, g] of sorted) sub.push(...u32(c), ...u32(c), ...u32(g));
  }
  return [...u16(0), ...u16(1), ...u16(3), ...u16(format === 4 ? 1 : 10), ...u32(12), ...sub];
}

/** A small TrueType font: `glyphs` are glyf entries (null: empty), advances 100 × (number + 1). */
function makeFont(glyphs: (number[] | null)[], cmap: number[]): Uint8Array {
  const glyf: number[] = [];
  const loca: number[] = [];
  for (const g of glyphs) {
    loca.push(...u32(glyf.length));
    if (g) glyf.push(...g, ...new Array((4 - (g.length % 4)) % 4).fill(0));
  }
  loca.push(...u32(glyf.length));
  const head = new Array(54).fill(0);
  head.splice(0, 4, ...u32(0x10000));
  head.splice(18, 2, ...u16(1000));
  head.splice(36, 8, ...i16(-50), ...i16(-200), ...i16(900), ...i16(800));
  head.splice(50, 2, ...i16(1));
  const hhea = new Array(36).fill(0);
  hhea.splice(4, 4, ...i16(800), ...i16(-200));
  hhea.splice(34, 2, ...u16(glyphs.length));
  const maxp = [...u32(0x5000), ...u16(glyphs.length)];
  const hmtx = glyphs.flatMap((_, g) => [...u16(100 * (g + 1)), ...i16(0)]);
  const tables: [string, number[]][] = [
    ["cmap", cmap],
    ["glyf", glyf],
    ["head", head],
    ["hhea", hhea],
    ["hmtx", hmtx],
    ["loca", loca],
    ["maxp", maxp],
  ];
  return writeSfnt(tables.map(([t, d]) => [t, new Uint8Array(d)]));
}

/** A table of a font file, as a view. */
function tableOf(font: Uint8Array, tag: string): DataView {
  const v = new DataView(font.buffer, font.byteOffset);
  for (let i = 0; i < v.getUint16(4); i++) {
    const r = 12 + i * 16;
    if (String.fromCharCode(...font.subarray(r, r + 4)) === tag) return new DataView(font.buffer, font.byteOffset + v.getUint32(r + 8), v.getUint32(r + 12));
  }
  throw new Error("no " + tag);
}

/** Each glyph's bytes and advance in a font file, or those of the glyphs given (the rest left empty). */
function glyphsOf(font: Uint8Array, only?: readonly number[]): { bytes: number[]; advance: number }[] {
  const long = tableOf(font, "head").getInt16(50) === 1;
  const [loca, glyf, hmtx] = ["loca", "glyf", "hmtx"].map((t) => tableOf(font, t));
  const metrics = tableOf(font, "hhea").getUint16(34);
  const at = (g: number) => (long ? loca.getUint32(g * 4) : loca.getUint16(g * 2) * 2);
  const glyph = (g: number) => ({
    bytes: [...new Uint8Array(glyf.buffer, glyf.byteOffset + at(g), at(g + 1) - at(g))],
    advance: hmtx.getUint16(Math.min(g, metrics - 1) * 4),
  });
  const count = tableOf(font, "maxp").getUint16(4);
  if (!only) return Array.from({ length: count }, (_, g) => glyph(g));
  const out: { bytes: number[]; advance: number }[] = [];
  for (const g of only) out[g] = glyph(g);
  return out;
}

describe("TrueType font", () => {
  const glyphs = [simpleGlyph(0), simpleGlyph(1), simpleGlyph(2), compositeGlyph([5, 4]), simpleGlyph(4), simpleGlyph(5), simpleGlyph(6), simpleGlyph(7)];
  const map: [number, number][] = [
    [0x41, 1],
    [0x42, 2],
    [0x10d, 3],
    [0x263a, 6],
  ];

  it.each([
    ["format 4", makeFont(glyphs, cmapTable(4, map)), [0x1d400, 0]],
    ["format 12", makeFont(glyphs, cmapTable(12, [...map, [0x1d400, 7]])), [0x1d400, 7]],
  ] as const)("maps characters through a cmap of %s; a character the font lacks is glyph 0", (_, bytes, [astral, astralGlyph]) => {
    const font = new TrueTypeFont(bytes);
    expect([0x41, 0x42, 0x10d, 0x263a, 0x43, 0x40, astral].map((c) => font.glyphOf(c))).toEqual([1, 2, 3, 6, 0, 0, astralGlyph]);
    expect(font.advanceOf(3)).toBe(400);
  });

  it("keeps used glyphs and composite components under their numbers, empties the rest, cuts the tail", () => {
    const bytes = makeFont(glyphs, cmapTable(4, map));
    const before = glyphsOf(bytes);
    const subset = new TrueTypeFont(bytes).subset([1, 3]);
    const after = glyphsOf(subset);
    // Glyph 0 always; 4 and 5 as parts of 3; nothing past 5.
    expect(after.map((g) => g.bytes.length > 0)).toEqual([true, true, false, true, true, true]);
    for (const g of [0, 1, 3, 4, 5]) expect(after[g]!.bytes).toEqual(before[g]!.bytes);
    expect(after.map((g) => g.advance)).toEqual([100, 200, 300, 400, 500, 600]);
    // The file's checksum adjustment makes the whole sum to the magic number.
    let sum = 0;
    const v = new DataView(subset.buffer);
    for (let i = 0; i < subset.length; i += 4) sum = (sum + v.getUint32(i)) >>> 0;
    expect(sum).toBe(0xb1b0afba);
  });

  it("agrees with fontkit on Noto Sans: every glyph of the basic plane, its width, and a subset fontkit reads back", () => {
    for (const file of ["NotoSans-Regular.ttf", "NotoSans-Bold.ttf"]) {
      const bytes = new Uint8Array(readFileSync(NOTO + file));
      const ours = new TrueTypeFont(bytes);
      const theirs = fontkit.create(Buffer.from(bytes));
      const wrong: number[] = [];
      for (let c = 0; c < 0x10000; c += 1) {
        const g = ours.glyphOf(c);
        if (g !== theirs.glyphForCodePoint(c).id || ours.advanceOf(g) !== theirs.getGlyph(g).advanceWidth) wrong.push(c);
      }
      expect(wrong).toEqual([]);
      const used = ["Č", "A", "Ř", "7"].map((ch) => ours.glyphOf(ch.codePointAt(0)!));
      const subset = fontkit.create(Buffer.from(ours.subset(used)));
      for (const g of used) expect(subset.getGlyph(g).path.toSVG()).toBe(theirs.getGlyph(g).path.toSVG());
    }
  });

  it.each([
    ["an empty file", new Uint8Array(0), "too short"],
    ["not a font", new TextEncoder().encode("%PDF-1.7 not a font at all"), "not a TrueType font"],
    ["a cut-off file", makeFont([simpleGlyph(0)], cmapTable(4, [])).subarray(0, 200), "outside the file"],
    ["no cmap of format 4 or 12", makeFont([simpleGlyph(0)], [...u16(0), ...u16(1), ...u16(3), ...u16(1), ...u32(12), ...u16(6), ...u16(10), ...u16(0), ...u16(0), ...u16(0)]), "no Unicode cmap"],
  ])("refuses %s", (_, bytes, message) => {
    expect(() => new TrueTypeFont(bytes)).toThrow(FontError);
    expect(() => new TrueTypeFont(bytes)).toThrow(message);
  });
});

describe("PDF objects", () => {
  it("shows glyph numbers as text and maps them back to characters, the missing glyph to nothing", () => {
    const file = new PdfFile();
    const bytes = makeFont([simpleGlyph(0), simpleGlyph(1), simpleGlyph(2)], cmapTable(12, [[0x41, 1], [0x1d400, 2]]));
    const font = new EmbeddedFont(file.reserve(), new TrueTypeFont(bytes), "Toy");
    expect(font.encodeText("A\u{1d400}?A")).toBe("<0001000200000001>");
    expect(font.widthOfTextAtSize("A\u{1d400}", 10)).toBe(5);
    expect(toUnicodeCMap(new Map([[0, 0x3f], [1, 0x41], [2, 0x1d400]]))).toContain("2 beginbfchar\n<0001> <0041>\n<0002> <D835DC00>\nendbfchar");
  });

  it.each([
    [pdfText("Quillet (1\\2)"), "(Quillet \\(1\\\\2\\))"],
    [pdfText("Čí"), "<FEFF010C00ED>"],
    [pdfNumber(595.2755905511812), "595.2755905511812"],
    [pdfNumber(1e-7), "0.0000001"],
    [pdfNumber(-0), "0"],
  ])("writes %s", (written, expected) => {
    expect(written).toBe(expected);
  });

  it("refuses to finish with an object reserved and never written", () => {
    const file = new PdfFile();
    const root = file.reserve();
    file.reserve();
    file.put(root, "<< /Type /Catalog >>");
    expect(() => file.finish(root, root)).toThrow("PDF object 2 was never written");
  });
});

describe("TrueType font from damaged files", () => {
  const original = new Uint8Array(readFileSync(NOTO + "NotoSans-Regular.ttf"));
  const text = [..."AČřŽ7ďů€ß"].map((c) => c.codePointAt(0)!);

  /**
   * A file is refused with a FontError, or read into a font whose every
   * answer stays inside it: glyphs it has, and a subset with the file's own
   * outlines and widths under their numbers. Anything else (a RangeError from
   * reading past the end, a glyph number past the font) is the fault this
   * looks for.
   */
  function check(bytes: Uint8Array): "refused" | "read" {
    let font: TrueTypeFont;
    try {
      font = new TrueTypeFont(bytes);
    } catch (err) {
      if (err instanceof FontError) return "refused";
      throw err;
    }
    const glyphs = text.map((c) => font.glyphOf(c));
    for (const g of glyphs) {
      expect(g).toBeGreaterThanOrEqual(0);
      expect(g).toBeLessThan(font.numGlyphs);
      expect(font.advanceOf(g)).toBeGreaterThanOrEqual(0);
    }
    let subset: Uint8Array;
    try {
      subset = font.subset(glyphs);
    } catch (err) {
      if (err instanceof FontError) return "refused";
      throw err;
    }
    // The subset keeps the numbers, widths and outlines of the glyphs shown, as the file has them.
    const kept = glyphsOf(subset, glyphs);
    const source = glyphsOf(bytes, glyphs);
    for (const g of glyphs) {
      expect(kept[g]!.advance).toBe(font.advanceOf(g));
      expect(kept[g]!.bytes).toEqual(source[g]!.bytes);
    }
    return "read";
  }

  it.each([4, 12])("refuses a cmap whose format %i subtable starts in the file's last four bytes", (format) => {
    // The font's own tables with the cmap moved last, each of its subtables pointing at its end.
    const v = new DataView(original.buffer);
    const tables: [string, Uint8Array][] = [];
    for (let i = 0; i < v.getUint16(4); i++) {
      const r = 12 + i * 16;
      tables.push([String.fromCharCode(...original.subarray(r, r + 4)), original.slice(v.getUint32(r + 8), v.getUint32(r + 8) + v.getUint32(r + 12))]);
    }
    const old = tables.find(([t]) => t === "cmap")![1];
    const end = pad4(old.length);
    const cmap = new Uint8Array(end + 4);
    cmap.set(old);
    const c = new DataView(cmap.buffer);
    for (let i = 0; i < c.getUint16(2); i++) c.setUint32(4 + i * 8 + 4, end);
    c.setUint16(end, format);
    const bytes = writeSfnt([...tables.filter(([t]) => t !== "cmap"), ["cmap", cmap]]);
    // Nothing follows the cmap: a read past its header leaves the file.
    expect(tableOf(bytes, "cmap").byteOffset + cmap.length).toBe(bytes.length);
    expect(() => new TrueTypeFont(bytes)).toThrow(new FontError(`cmap format ${format} is truncated`));
  });

  it("refuses a file cut anywhere, with a FontError", () => {
    const v = new DataView(original.buffer);
    // Every table's first and last bytes, and a spread of lengths between.
    const cuts = new Set<number>();
    for (let i = 0; i < v.getUint16(4); i++) {
      const offset = v.getUint32(12 + i * 16 + 8);
      const length = v.getUint32(12 + i * 16 + 12);
      for (const at of [offset - 1, offset, offset + 1, offset + length - 1]) cuts.add(at);
    }
    for (let at = 0; at < original.length; at += 1009) cuts.add(at);
    for (let at = 0; at < 200; at++) cuts.add(at);
    const outcomes = [...cuts].filter((at) => at >= 0 && at < original.length).map((at) => check(original.slice(0, at)));
    expect(outcomes.every((o) => o === "refused")).toBe(true);
  });

  it("reads or refuses a file with bytes flipped in its directory, its tables' headers and at random", () => {
    const v = new DataView(original.buffer);
    const tables = new Map<string, number>();
    for (let i = 0; i < v.getUint16(4); i++) {
      const r = 12 + i * 16;
      tables.set(String.fromCharCode(...original.subarray(r, r + 4)), v.getUint32(r + 8));
    }
    const cmap = tables.get("cmap")!;
    const subtables = Array.from({ length: v.getUint16(cmap + 2) }, (_, i) => cmap + v.getUint32(cmap + 4 + i * 8 + 4));
    const positions = new Set<number>();
    for (let at = 0; at < 12 + tables.size * 16; at++) positions.add(at);
    for (const tag of ["head", "hhea", "maxp", "loca", "name", "OS/2", "post"]) for (let k = 0; k < 64; k++) positions.add(tables.get(tag)! + k);
    for (const at of [cmap, ...subtables]) for (let k = 0; k < 48; k++) positions.add(at + k);
    let seed = 12345;
    for (let k = 0; k < 400; k++) positions.add((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) % original.length);
    const outcomes = { refused: 0, read: 0 };
    for (const at of positions) {
      for (const flip of [0xff, 0x80, 0x01]) {
        const bytes = original.slice();
        bytes[at]! ^= flip;
        outcomes[check(bytes)]++;
      }
    }
    // Both kinds happen: the test reaches the checks and the reading.
    expect(outcomes.refused).toBeGreaterThan(0);
    expect(outcomes.read).toBeGreaterThan(0);
  });
});
