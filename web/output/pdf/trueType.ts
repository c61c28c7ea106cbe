// A TrueType font read as far as the braille PDF needs it: characters to
// glyphs through the cmap, advance widths and heights, and a subset that
// keeps the glyph numbers, so the PDF can use them as character ids. The
// file is outside input: every table is bounds-checked before it is used.

export class FontError extends Error {}

interface Table {
  offset: number;
  length: number;
}

/** The tables a subset carries: outlines, metrics and the hinting programs. */
const SUBSET_TABLES = ["cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"] as const;

// Composite glyph flags.
const ARG_WORDS = 0x0001;
const HAS_SCALE = 0x0008;
const MORE_COMPONENTS = 0x0020;
const HAS_XY_SCALE = 0x0040;
const HAS_TWO_BY_TWO = 0x0080;

type CharMap = (codePoint: number) => number;

export class TrueTypeFont {
  readonly unitsPerEm: number;
  readonly numGlyphs: number;
  readonly ascent: number;
  readonly descent: number;
  readonly bbox: [number, number, number, number];
  readonly capHeight: number;
  readonly xHeight: number;
  readonly italicAngle: number;
  readonly postScriptName: string | null;
  private readonly view: DataView;
  private readonly tables = new Map<string, Table>();
  private readonly numberOfHMetrics: number;
  private readonly hmtx: Table;
  private readonly glyf: Table;
  /** Start of each glyph in glyf, and the end of the last: numGlyphs + 1 entries. */
  private readonly loca: Uint32Array;
  private readonly charMap: CharMap;

  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const v = this.view;
    if (bytes.length < 12) throw new FontError("not a TrueType font: too short");
    const version = v.getUint32(0);
    if (version !== 0x00010000 && version !== 0x74727565) throw new FontError("not a TrueType font");
    const count = v.getUint16(4);
    if (12 + count * 16 > bytes.length) throw new FontError("truncated table directory");
    for (let i = 0; i < count; i++) {
      const at = 12 + i * 16;
      const tag = String.fromCharCode(bytes[at]!, bytes[at + 1]!, bytes[at + 2]!, bytes[at + 3]!);
      const offset = v.getUint32(at + 8);
      const length = v.getUint32(at + 12);
      if (offset + length > bytes.length) throw new FontError(`table ${tag} outside the file`);
      this.tables.set(tag, { offset, length });
    }
    const head = this.table("head", 54);
    const hhea = this.table("hhea", 36);
    const maxp = this.table("maxp", 6);
    this.unitsPerEm = v.getUint16(head.offset + 18);
    if (this.unitsPerEm === 0) throw new FontError("unitsPerEm is zero");
    this.bbox = [0, 2, 4, 6].map((k) => v.getInt16(head.offset + 36 + k)) as [number, number, number, number];
    const longLoca = v.getInt16(head.offset + 50) === 1;
    this.ascent = v.getInt16(hhea.offset + 4);
    this.descent = v.getInt16(hhea.offset + 6);
    this.numberOfHMetrics = v.getUint16(hhea.offset + 34);
    this.numGlyphs = v.getUint16(maxp.offset + 4);
    if (this.numberOfHMetrics === 0 || this.numGlyphs === 0) throw new FontError("no glyphs");
    this.hmtx = this.table("hmtx", this.numberOfHMetrics * 4 + (this.numGlyphs - Math.min(this.numGlyphs, this.numberOfHMetrics)) * 2);
    this.glyf = this.table("glyf", 0);
    const locaTable = this.table("loca", (this.numGlyphs + 1) * (longLoca ? 4 : 2));
    this.loca = new Uint32Array(this.numGlyphs + 1);
    for (let g = 0; g <= this.numGlyphs; g++) {
      const at = locaTable.offset + g * (longLoca ? 4 : 2);
      const start = longLoca ? v.getUint32(at) : v.getUint16(at) * 2;
      if (start > this.glyf.length || (g > 0 && start < this.loca[g - 1]!)) throw new FontError(`glyph ${g} outside glyf`);
      this.loca[g] = start;
    }
    const os2 = this.tables.get("OS/2");
    const os2Version = os2 && os2.length >= 2 ? v.getUint16(os2.offset) : 0;
    const hasHeights = os2 !== undefined && os2Version >= 2 && os2.length >= 90;
    this.capHeight = hasHeights ? v.getInt16(os2.offset + 88) : this.ascent;
    this.xHeight = hasHeights ? v.getInt16(os2.offset + 86) : 0;
    const post = this.tables.get("post");
    this.italicAngle = post && post.length >= 8 ? v.getInt32(post.offset + 4) / 65536 : 0;
    this.postScriptName = this.readPostScriptName();
    this.charMap = this.readCharMap();
  }

  /** The glyph of a code point; 0 (the missing glyph) when the font has none. */
  glyphOf(codePoint: number): number {
    const g = this.charMap(codePoint);
    return g < this.numGlyphs ? g : 0;
  }

  /** Advance width in font units. */
  advanceOf(glyph: number): number {
    const i = Math.min(glyph, this.numberOfHMetrics - 1);
    return this.view.getUint16(this.hmtx.offset + i * 4);
  }

  /**
   * The font with only `used` glyphs (and glyph 0 and the components of
   * composite glyphs) left in glyf; every other glyph is empty and keeps its
   * number. Glyphs past the last kept one are cut off.
   */
  subset(used: Iterable<number>): Uint8Array {
    const keep = new Set<number>();
    const pending = [0, ...used].filter((g) => g < this.numGlyphs);
    while (pending.length > 0) {
      const g = pending.pop()!;
      if (keep.has(g)) continue;
      keep.add(g);
      for (const c of this.componentsOf(g)) if (!keep.has(c) && c < this.numGlyphs) pending.push(c);
    }
    let count = 0;
    for (const g of keep) count = Math.max(count, g + 1);

    // Outlines, each kept glyph padded to four bytes.
    let glyfLength = 0;
    for (const g of keep) glyfLength += pad4(this.loca[g + 1]! - this.loca[g]!);
    const glyf = new Uint8Array(glyfLength);
    const shortLoca = glyfLength < 0x20000;
    const loca = new Uint8Array((count + 1) * (shortLoca ? 2 : 4));
    const locaView = new DataView(loca.buffer);
    let at = 0;
    for (let g = 0; g <= count; g++) {
      if (shortLoca) locaView.setUint16(g * 2, at / 2);
      else locaView.setUint32(g * 4, at);
      if (g < count && keep.has(g)) {
        const start = this.glyf.offset + this.loca[g]!;
        const end = this.glyf.offset + this.loca[g + 1]!;
        glyf.set(this.bytes.subarray(start, end), at);
        at += pad4(end - start);
      }
    }

    const metrics = Math.min(this.numberOfHMetrics, count);
    const hmtx = this.bytes.slice(this.hmtx.offset, this.hmtx.offset + metrics * 4 + (count - metrics) * 2);
    const head = this.copy("head");
    const headView = new DataView(head.buffer);
    headView.setUint32(8, 0);
    headView.setInt16(50, shortLoca ? 0 : 1);
    const hhea = this.copy("hhea");
    new DataView(hhea.buffer).setUint16(34, metrics);
    const maxp = this.copy("maxp");
    new DataView(maxp.buffer).setUint16(4, count);

    const made: Record<string, Uint8Array> = { glyf, loca, hmtx, head, hhea, maxp };
    const tables: [string, Uint8Array][] = [];
    for (const tag of SUBSET_TABLES) {
      const data = made[tag] ?? (this.tables.has(tag) ? this.copy(tag) : null);
      if (data) tables.push([tag, data]);
    }
    const file = writeSfnt(tables);
    // The whole file sums to the magic number once head holds the adjustment.
    const headAt = new DataView(file.buffer).getUint32(12 + tables.findIndex(([t]) => t === "head") * 16 + 8);
    new DataView(file.buffer).setUint32(headAt + 8, (0xb1b0afba - checksum(file)) >>> 0);
    return file;
  }

  /** The glyphs a composite glyph is made of; none for a simple glyph. */
  private componentsOf(glyph: number): number[] {
    const start = this.glyf.offset + this.loca[glyph]!;
    const end = this.glyf.offset + this.loca[glyph + 1]!;
    if (end - start < 10 || this.view.getInt16(start) >= 0) return [];
    const out: number[] = [];
    let at = start + 10;
    for (;;) {
      if (at + 4 > end) throw new FontError(`composite glyph ${glyph} is truncated`);
      const flags = this.view.getUint16(at);
      out.push(this.view.getUint16(at + 2));
      at += 4 + (flags & ARG_WORDS ? 4 : 2);
      if (flags & HAS_SCALE) at += 2;
      else if (flags & HAS_XY_SCALE) at += 4;
      else if (flags & HAS_TWO_BY_TWO) at += 8;
      if (!(flags & MORE_COMPONENTS)) return out;
    }
  }

  private table(tag: string, minLength: number): Table {
    const t = this.tables.get(tag);
    if (!t) throw new FontError(`no ${tag.trim()} table`);
    if (t.length < minLength) throw new FontError(`${tag.trim()} table too short`);
    return t;
  }

  private copy(tag: string): Uint8Array {
    const t = this.tables.get(tag)!;
    return this.bytes.slice(t.offset, t.offset + t.length);
  }

  /** Name 6 of the name table, kept to the characters a PDF name may hold plainly. */
  private readPostScriptName(): string | null {
    const t = this.tables.get("name");
    if (!t || t.length < 6) return null;
    const v = this.view;
    const count = v.getUint16(t.offset + 2);
    const strings = t.offset + v.getUint16(t.offset + 4);
    for (let i = 0; i < count && t.offset + 6 + (i + 1) * 12 <= t.offset + t.length; i++) {
      const r = t.offset + 6 + i * 12;
      const platform = v.getUint16(r);
      if (v.getUint16(r + 6) !== 6 || (platform !== 1 && platform !== 3)) continue;
      const length = v.getUint16(r + 8);
      const at = strings + v.getUint16(r + 10);
      if (at + length > t.offset + t.length) continue;
      let name = "";
      if (platform === 3) for (let k = 0; k + 1 < length; k += 2) name += String.fromCharCode(v.getUint16(at + k));
      else for (let k = 0; k < length; k++) name += String.fromCharCode(this.bytes[at + k]!);
      name = name.replace(/[^A-Za-z0-9._-]/g, "");
      if (name) return name.slice(0, 63);
    }
    return null;
  }

  /** Format 12 where the font has it (all planes), else format 4 (the basic plane). */
  private readCharMap(): CharMap {
    const t = this.table("cmap", 4);
    const v = this.view;
    const count = v.getUint16(t.offset + 2);
    let format4: number | null = null;
    let format12: number | null = null;
    for (let i = 0; i < count && 4 + (i + 1) * 8 <= t.length; i++) {
      const r = t.offset + 4 + i * 8;
      const platform = v.getUint16(r);
      const encoding = v.getUint16(r + 2);
      const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
      const at = t.offset + v.getUint32(r + 4);
      if (!unicode || at + 4 > t.offset + t.length) continue;
      const format = v.getUint16(at);
      if (format === 12) format12 ??= at;
      else if (format === 4) format4 ??= at;
    }
    const end = t.offset + t.length;
    if (format12 !== null) return format12Map(v, format12, end);
    if (format4 !== null) return format4Map(v, format4, end);
    throw new FontError("no Unicode cmap of format 4 or 12");
  }
}

function format4Map(v: DataView, at: number, tableEnd: number): CharMap {
  if (at + 14 > tableEnd) throw new FontError("cmap format 4 is truncated");
  const segments = v.getUint16(at + 6) / 2;
  const ends = at + 14;
  const starts = ends + segments * 2 + 2;
  const deltas = starts + segments * 2;
  const rangeOffsets = deltas + segments * 2;
  if (rangeOffsets + segments * 2 > tableEnd) throw new FontError("cmap format 4 is truncated");
  return (c) => {
    if (c > 0xffff) return 0;
    // The first segment whose end is at or past the character.
    let lo = 0;
    let hi = segments - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (v.getUint16(ends + mid * 2) < c) lo = mid + 1;
      else hi = mid;
    }
    if (segments === 0 || v.getUint16(ends + lo * 2) < c || v.getUint16(starts + lo * 2) > c) return 0;
    const delta = v.getUint16(deltas + lo * 2);
    const rangeOffset = v.getUint16(rangeOffsets + lo * 2);
    if (rangeOffset === 0) return (c + delta) & 0xffff;
    const glyphAt = rangeOffsets + lo * 2 + rangeOffset + (c - v.getUint16(starts + lo * 2)) * 2;
    if (glyphAt + 2 > tableEnd) return 0;
    const g = v.getUint16(glyphAt);
    return g === 0 ? 0 : (g + delta) & 0xffff;
  };
}

function format12Map(v: DataView, at: number, tableEnd: number): CharMap {
  if (at + 16 > tableEnd) throw new FontError("cmap format 12 is truncated");
  const groups = v.getUint32(at + 12);
  const first = at + 16;
  if (first + groups * 12 > tableEnd) throw new FontError("cmap format 12 is truncated");
  return (c) => {
    let lo = 0;
    let hi = groups - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      const g = first + mid * 12;
      if (v.getUint32(g + 4) < c) lo = mid + 1;
      else if (v.getUint32(g) > c) hi = mid - 1;
      else return v.getUint32(g + 8) + (c - v.getUint32(g));
    }
    return 0;
  };
}

const pad4 = (n: number) => (n + 3) & ~3;

function checksum(bytes: Uint8Array): number {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let sum = 0;
  const whole = bytes.length & ~3;
  for (let i = 0; i < whole; i += 4) sum = (sum + v.getUint32(i)) >>> 0;
  if (whole < bytes.length) {
    let last = 0;
    for (let i = whole; i < whole + 4; i++) last = (last << 8) | (i < bytes.length ? bytes[i]! : 0);
    sum = (sum + (last >>> 0)) >>> 0;
  }
  return sum;
}

/** An sfnt file of the tables given in tag order. */
export function writeSfnt(tables: readonly [string, Uint8Array][]): Uint8Array {
  const count = tables.length;
  let size = 12 + count * 16;
  for (const [, data] of tables) size += pad4(data.length);
  const out = new Uint8Array(size);
  const v = new DataView(out.buffer);
  const power = 2 ** Math.floor(Math.log2(count || 1));
  v.setUint32(0, 0x00010000);
  v.setUint16(4, count);
  v.setUint16(6, power * 16);
  v.setUint16(8, Math.log2(power));
  v.setUint16(10, count * 16 - power * 16);
  let at = 12 + count * 16;
  tables.forEach(([tag, data], i) => {
    const r = 12 + i * 16;
    for (let k = 0; k < 4; k++) out[r + k] = tag.charCodeAt(k);
    v.setUint32(r + 4, checksum(data));
    v.setUint32(r + 8, at);
    v.setUint32(r + 12, data.length);
    out.set(data, at);
    at += pad4(data.length);
  });
  return out;
}
