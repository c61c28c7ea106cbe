// The fonts a PDF draws text in: a TrueType font embedded as a subset under
// its own glyph numbers (Type0, Identity-H), or, when its file cannot be
// read, one of the standard Helvetica faces every viewer has.
import { pdfNumber, ref, type PdfFile } from "./pdfFile";
import type { TrueTypeFont } from "./trueType";

export interface PdfFontFace {
  /** The object number of the font dictionary. */
  readonly objectNumber: number;
  /** The name the font goes by in the document, e.g. "NotoSans-Regular" or "Helvetica". */
  readonly name: string;
  /** The text as a content-stream string operand; throws on a character the font cannot encode. */
  encodeText(text: string): string;
  widthOfTextAtSize(text: string, size: number): number;
  heightAtSize(size: number, options?: { descender?: boolean }): number;
  /** Writes the font's objects, once every text has been encoded. */
  write(file: PdfFile, deflate: (bytes: Uint8Array) => Uint8Array): void;
}

const hex4 = (n: number) => n.toString(16).padStart(4, "0").toUpperCase();

/** Code points of a text, a surrogate pair as one. */
function* codePoints(text: string): Generator<number> {
  for (const ch of text) yield ch.codePointAt(0)!;
}

export class EmbeddedFont implements PdfFontFace {
  readonly name: string;
  private readonly font: TrueTypeFont;
  private readonly scale: number;
  // Each glyph shown, with the character it was shown for (for copying text).
  private readonly used = new Map<number, number>();

  constructor(
    readonly objectNumber: number,
    font: TrueTypeFont,
    fallbackName: string,
  ) {
    this.font = font;
    this.name = font.postScriptName ?? fallbackName;
    this.scale = 1000 / this.font.unitsPerEm;
  }

  encodeText(text: string): string {
    let out = "<";
    for (const c of codePoints(text)) {
      const g = this.font.glyphOf(c);
      if (!this.used.has(g)) this.used.set(g, c);
      out += hex4(g);
    }
    return out + ">";
  }

  widthOfTextAtSize(text: string, size: number): number {
    let total = 0;
    for (const c of codePoints(text)) total += this.font.advanceOf(this.font.glyphOf(c)) * this.scale;
    return total * (size / 1000);
  }

  heightAtSize(size: number, options: { descender?: boolean } = {}): number {
    const f = this.font;
    const top = (f.ascent || f.bbox[3]) * this.scale;
    const bottom = (f.descent || f.bbox[1]) * this.scale;
    let height = top - bottom;
    if (options.descender === false) height -= Math.abs(f.descent) || 0;
    return (height / 1000) * size;
  }

  write(file: PdfFile, deflate: (bytes: Uint8Array) => Uint8Array): void {
    const f = this.font;
    const glyphs = [...this.used.keys()].sort((a, b) => a - b);
    const program = f.subset(glyphs);
    const baseFont = `/${subsetTag(this.name, glyphs)}+${this.name}`;
    const s = (v: number) => pdfNumber(Math.round(v * this.scale * 1000) / 1000);
    const [fileN, descriptorN, cidN, unicodeN] = [file.reserve(), file.reserve(), file.reserve(), file.reserve()];
    file.putStream(fileN, ` /Filter /FlateDecode /Length1 ${program.length}`, deflate(program));
    file.put(
      descriptorN,
      `<< /Type /FontDescriptor /FontName ${baseFont} /Flags 4 /FontBBox [${f.bbox.map(s).join(" ")}] /ItalicAngle ${pdfNumber(f.italicAngle)}` +
        ` /Ascent ${s(f.ascent)} /Descent ${s(f.descent)} /CapHeight ${s(f.capHeight)} /XHeight ${s(f.xHeight)} /StemV 0 /FontFile2 ${ref(fileN)} >>`,
    );
    file.put(
      cidN,
      `<< /Type /Font /Subtype /CIDFontType2 /BaseFont ${baseFont} /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>` +
        ` /FontDescriptor ${ref(descriptorN)} /W [${widthRuns(glyphs, (g) => s(f.advanceOf(g)))}] /CIDToGIDMap /Identity >>`,
    );
    file.putStream(unicodeN, " /Filter /FlateDecode", deflate(new TextEncoder().encode(toUnicodeCMap(this.used))));
    file.put(
      this.objectNumber,
      `<< /Type /Font /Subtype /Type0 /BaseFont ${baseFont} /Encoding /Identity-H /DescendantFonts [${ref(cidN)}] /ToUnicode ${ref(unicodeN)} >>`,
    );
  }
}

/** Six capitals that tell this subset from another of the same font. */
function subsetTag(name: string, glyphs: readonly number[]): string {
  let h = 2166136261;
  for (const v of [...name].map((c) => c.charCodeAt(0)).concat(glyphs)) h = Math.imul(h ^ v, 16777619) >>> 0;
  let tag = "";
  for (let i = 0; i < 6; i++, h = Math.floor(h / 26)) tag += String.fromCharCode(65 + (h % 26));
  return tag;
}

/** The W array's entries: each run of consecutive glyphs with its widths. */
function widthRuns(glyphs: readonly number[], width: (g: number) => string): string {
  const parts: string[] = [];
  for (let i = 0; i < glyphs.length; ) {
    let j = i + 1;
    while (j < glyphs.length && glyphs[j] === glyphs[j - 1]! + 1) j++;
    parts.push(`${glyphs[i]} [${glyphs.slice(i, j).map(width).join(" ")}]`);
    i = j;
  }
  return parts.join(" ");
}

function utf16Hex(c: number): string {
  if (c < 0x10000) return hex4(c);
  const v = c - 0x10000;
  return hex4(0xd800 + (v >> 10)) + hex4(0xdc00 + (v & 0x3ff));
}

/** Glyph to character, so a viewer can search and copy the text; the missing glyph maps to nothing. */
export function toUnicodeCMap(used: ReadonlyMap<number, number>): string {
  const entries = [...used].filter(([g]) => g !== 0).sort((a, b) => a[0] - b[0]);
  const blocks: string[] = [];
  for (let i = 0; i < entries.length; i += 100) {
    const block = entries.slice(i, i + 100);
    blocks.push(`${block.length} beginbfchar\n${block.map(([g, c]) => `<${hex4(g)}> <${utf16Hex(c)}>`).join("\n")}\nendbfchar`);
  }
  return [
    "/CIDInit /ProcSet findresource begin",
    "12 dict begin",
    "begincmap",
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
    "/CMapName /Adobe-Identity-UCS def",
    "/CMapType 2 def",
    "1 begincodespacerange",
    "<0000> <FFFF>",
    "endcodespacerange",
    ...blocks,
    "endcmap",
    "CMapName currentdict /CMap defineresource pop",
    "end",
    "end",
  ].join("\n");
}

// WinAnsi codes 0x80-0x9F by character; below and above they are Latin-1.
const WIN_ANSI_HIGH: Record<number, number> = {
  0x20ac: 0x80, 0x201a: 0x82, 0x192: 0x83, 0x201e: 0x84, 0x2026: 0x85, 0x2020: 0x86, 0x2021: 0x87, 0x2c6: 0x88,
  0x2030: 0x89, 0x160: 0x8a, 0x2039: 0x8b, 0x152: 0x8c, 0x17d: 0x8e, 0x2018: 0x91, 0x2019: 0x92, 0x201c: 0x93,
  0x201d: 0x94, 0x2022: 0x95, 0x2013: 0x96, 0x2014: 0x97, 0x2dc: 0x98, 0x2122: 0x99, 0x161: 0x9a, 0x203a: 0x9b,
  0x153: 0x9c, 0x17e: 0x9e, 0x178: 0x9f,
};

// Advance widths of WinAnsi codes 32-255 (0 where a code shows nothing).
const HELVETICA_WIDTHS = {
  Helvetica:
    "278,278,355,556,556,889,667,191,333,333,389,584,278,333,278,278,556,556,556,556,556,556,556,556,556,556,278,278,584,584,584,556,1015,667,667,722,722,667,611,778,722,278,500,667,556,833,722,778,667,778,722,667,611,722,667,944,667,667,611,278,278,278,469,556,333,556,556,500,556,556,278,556,556,222,222,500,222,833,556,556,556,556,333,500,278,556,500,722,500,500,500,334,260,334,584,0,556,0,222,556,333,1000,556,556,333,1000,667,333,1000,0,611,0,0,222,222,333,333,350,556,1000,333,1000,500,333,944,0,500,500,278,333,556,556,556,556,260,556,333,737,370,556,584,333,737,333,400,584,333,333,333,556,537,278,333,333,365,556,834,834,834,611,667,667,667,667,667,667,1000,722,667,667,667,667,278,278,278,278,722,722,778,778,778,778,778,584,778,722,722,722,722,667,667,611,556,556,556,556,556,556,889,500,556,556,556,556,278,278,278,278,556,556,556,556,556,556,556,584,611,556,556,556,556,500,556,500",
  "Helvetica-Bold":
    "278,333,474,556,556,889,722,238,333,333,389,584,278,333,278,278,556,556,556,556,556,556,556,556,556,556,333,333,584,584,584,611,975,722,722,722,722,667,611,778,722,278,556,722,611,833,722,778,667,778,722,667,611,722,667,944,667,667,611,333,278,333,584,556,333,556,611,556,611,556,333,611,611,278,278,556,278,889,611,611,611,611,389,556,333,611,556,778,556,556,500,389,280,389,584,0,556,0,278,556,500,1000,556,556,333,1000,667,333,1000,0,611,0,0,278,278,500,500,350,556,1000,333,1000,556,333,944,0,500,556,278,333,556,556,556,556,280,556,333,737,370,556,584,333,737,333,400,584,333,333,333,611,556,278,333,333,365,556,834,834,834,611,722,722,722,722,722,722,1000,722,667,667,667,667,278,278,278,278,722,722,778,778,778,778,778,584,778,722,722,722,722,667,667,611,556,556,556,556,556,556,889,556,556,556,556,556,278,278,278,278,611,611,611,611,611,611,611,584,611,611,611,611,611,556,611,556",
} as const;

export type StandardFontName = keyof typeof HELVETICA_WIDTHS;

/** A standard face in WinAnsi encoding, not embedded: the fallback when a font file fails. */
export class StandardFont implements PdfFontFace {
  private readonly widths: number[];

  constructor(
    readonly objectNumber: number,
    readonly name: StandardFontName,
  ) {
    this.widths = HELVETICA_WIDTHS[name].split(",").map(Number);
  }

  private code(c: number): number {
    const code = c >= 0xa0 && c <= 0xff ? c : c < 0x80 ? c : WIN_ANSI_HIGH[c];
    if (code === undefined || code < 32 || !this.widths[code - 32]) {
      throw new Error(`WinAnsi cannot encode "${String.fromCodePoint(c)}" (0x${c.toString(16).padStart(4, "0")})`);
    }
    return code;
  }

  encodeText(text: string): string {
    let out = "<";
    for (const c of codePoints(text)) out += this.code(c).toString(16).padStart(2, "0").toUpperCase();
    return out + ">";
  }

  widthOfTextAtSize(text: string, size: number): number {
    let total = 0;
    for (const c of codePoints(text)) total += this.widths[this.code(c) - 32]!;
    return (total * size) / 1000;
  }

  heightAtSize(size: number, options: { descender?: boolean } = {}): number {
    // Both faces: ascender 718, descender -207.
    return ((options.descender === false ? 718 : 925) / 1000) * size;
  }

  write(file: PdfFile): void {
    file.put(this.objectNumber, `<< /Type /Font /Subtype /Type1 /BaseFont /${this.name} /Encoding /WinAnsiEncoding >>`);
  }
}
