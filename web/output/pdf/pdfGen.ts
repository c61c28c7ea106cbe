// Small drawing layer of our own: A4 pages, embedded fonts and shapes in a
// top-left coordinate system measured in points, written straight into PDF
// objects. Font bytes come through an injected file cache, so this module
// never touches files or the network.
import { PDF_FONT_FILES } from "./fontFiles";
import { zlib } from "./deflate";
import { PdfFile, pdfDate, pdfNumber, pdfText, ref } from "./pdfFile";
import { EmbeddedFont, StandardFont, type PdfFontFace, type StandardFontName } from "./pdfFonts";
import { TrueTypeFont } from "./trueType";

export const PdfUnit = {
  MM: 72 / 25.4,
  FromMillimeters(mm: number): number {
    return mm * PdfUnit.MM;
  },
};

export interface PdfSize {
  width: number;
  height: number;
}

export const A4: PdfSize = { width: PdfUnit.FromMillimeters(210), height: PdfUnit.FromMillimeters(297) };
export const A4H: PdfSize = { width: A4.height, height: A4.width };

export interface PdfPoint {
  x: number;
  y: number;
}

export class PdfRect {
  constructor(
    public x: number,
    public y: number,
    public width: number,
    public height: number,
  ) {}
  get left(): number {
    return this.x;
  }
  get top(): number {
    return this.y;
  }
  get right(): number {
    return this.x + this.width;
  }
  get bottom(): number {
    return this.y + this.height;
  }
}

export class PdfColor {
  private constructor(
    readonly r: number,
    readonly g: number,
    readonly b: number,
    readonly opacity: number,
  ) {}
  static fromRgb(r: number, g: number, b: number, opacity = 1): PdfColor {
    return new PdfColor(r, g, b, opacity);
  }
}

export class PdfBrush {
  static readonly Black = new PdfBrush(PdfColor.fromRgb(0, 0, 0));
  constructor(readonly color: PdfColor) {}
}

export class PdfPen {
  constructor(
    readonly color: PdfColor,
    readonly thickness?: number,
    readonly dashPattern?: number[],
  ) {}
}

export const FONT_NAME = "NotoSans";
export const BOLD_FONT_NAME = "NotoSans-Bold";

export class PdfFont {
  constructor(
    readonly font: string,
    readonly size: number,
  ) {}
}

export enum ETextAlign {
  BottomLeft,
  BottomCenter,
  BottomRight,
  CenterLeft,
  Center,
  CenterRight,
  TopLeft,
  TopCenter,
  TopRight,
  LeftBaseline,
  CenterBaseline,
  RightBaseline,
}

export interface FileCache {
  loadFont(path: string): Promise<Uint8Array>;
  loadArchive(path: string): Promise<Uint8Array>;
}

let fileCache: FileCache | null = null;

export function setFileCache(cache: FileCache | null): void {
  fileCache = cache;
}

export function getFileCache(): FileCache {
  if (!fileCache) throw new Error("FileCache not set. Call setFileCache() before using PDF generation.");
  return fileCache;
}

/** Reads the cache at call time, so a cache installed later is honoured. */
export function getFontLoader(): { loadFont(path: string): Promise<Uint8Array> } {
  return { loadFont: (path) => getFileCache().loadFont(path) };
}

const STANDARD_FONTS: { name: string; path: string; fallback: StandardFontName; warning: string }[] = [
  {
    name: FONT_NAME,
    path: PDF_FONT_FILES.regular,
    fallback: "Helvetica",
    warning: "Failed to load NotoSans font, falling back to Helvetica:",
  },
  {
    name: BOLD_FONT_NAME,
    path: PDF_FONT_FILES.bold,
    fallback: "Helvetica-Bold",
    warning: "Failed to load NotoSans-Bold font, falling back to HelveticaBold:",
  },
];

export interface PdfMetadata {
  title?: string;
  author?: string;
  /** Creation and modification date written into the document information. */
  date?: Date;
}

interface TextMeasure {
  encoded: string;
  /** The encoded text with a space before it, as a content stream shows it. */
  encodedBytes: Uint8Array;
  w: number;
  hd: number;
  ha: number;
}

/**
 * Streams are compressed on the spot by the script compressor, pages too: the
 * platform's stream compressor, one per page, added some 25 MB to the peak
 * memory of a 500-page export, for little time saved in the worker.
 */
const deflate = zlib;

export class PdfGen {
  readonly pages: PageGen[] = [];
  readonly file = new PdfFile();
  private readonly pagesNumber = this.file.reserve();
  // One resource dictionary serves every page, inherited from the page tree
  // with the first page's size: a page dictionary each, naming the same
  // forms and fonts again, made a big book's file a third larger.
  private readonly resourcesNumber = this.file.reserve();
  private readonly resources = { Font: new Map<number, string>(), XObject: new Map<number, string>(), ExtGState: new Map<number, string>() };
  private readonly fonts = new Map<string, PdfFontFace>();
  private readonly measures = new Map<string, Map<number, Map<string, TextMeasure>>>();
  private readonly shapes = new Map<string, number>();
  private readonly nameBytes = new Map<string, Uint8Array>();
  private readonly alphas = new Map<string, number>();
  private readonly groups = new Map<string, { pen: PdfPen | null; brush: PdfBrush | null; ref: number | null }[]>();

  private constructor(private readonly meta: PdfMetadata & { date: Date }) {}

  static async create(pageCount = 0, landscape = false, meta: PdfMetadata = {}): Promise<PdfGen> {
    // Dates are set explicitly so a fixed clock gives the same bytes.
    const gen = new PdfGen({ ...meta, date: meta.date ?? new Date() });
    for (let i = 0; i < pageCount; i++) gen.addPage(landscape);
    return gen;
  }

  /** Embeds the standard fonts, or those of them named. */
  async initialize(names?: readonly string[]): Promise<void> {
    const fonts = names ? STANDARD_FONTS.filter((f) => names.includes(f.name)) : STANDARD_FONTS;
    // The files load side by side; they are embedded in their fixed order.
    const loads = fonts.map((f) => {
      try {
        return getFileCache().loadFont(f.path);
      } catch (err) {
        return Promise.reject(err);
      }
    });
    for (const load of loads) load.catch(() => {});
    for (const [i, f] of fonts.entries()) {
      try {
        this.addFont(f.name, await loads[i]!);
      } catch (err) {
        console.warn(f.warning, err);
        this.addFont(f.name, f.fallback);
      }
    }
  }

  addPage(landscape = false): PageGen {
    const size = landscape ? A4H : A4;
    const page = new PageGen(this, size, this.file.reserve());
    this.pages.push(page);
    return page;
  }

  /** A TrueType file, embedded as a subset of the glyphs shown, or a standard face by name. */
  addFont(name: string, font: Uint8Array | StandardFontName): void {
    let face: PdfFontFace;
    if (typeof font === "string") {
      face = new StandardFont(this.file.reserve(), font);
    } else {
      // Read first: a file that fails takes no object number.
      const parsed = new TrueTypeFont(font);
      face = new EmbeddedFont(this.file.reserve(), parsed, name);
    }
    this.fonts.set(name, face);
    this.measures.delete(name);
  }

  /** A form holding one shape drawn round the origin, shared by every page. */
  shapeRef(content: string, halfWidth: number, halfHeight: number): number {
    let n = this.shapes.get(content);
    if (n === undefined) {
      n = this.file.reserve();
      const bbox = [-halfWidth, -halfHeight, halfWidth, halfHeight].map(pdfNumber).join(" ");
      this.file.putStream(n, ` /Type /XObject /Subtype /Form /BBox [${bbox}] /Resources << >> /Filter /FlateDecode`, deflate(new TextEncoder().encode(content)));
      this.shapes.set(content, n);
    }
    return n;
  }

  /** The graphics state of an opacity, shared by every page. */
  alphaRef(fill: number, stroke: number): number {
    const key = `${fill}/${stroke}`;
    let n = this.alphas.get(key);
    if (n === undefined) {
      n = this.file.reserve();
      this.file.put(n, `<< /Type /ExtGState /ca ${pdfNumber(fill)} /CA ${pdfNumber(stroke)} >>`);
      this.alphas.set(key, n);
    }
    return n;
  }

  /** The name an object goes by in the pages' resources. */
  resourceName(kind: "Font" | "XObject" | "ExtGState", n: number): string {
    const names = this.resources[kind];
    let name = names.get(n);
    if (name === undefined) {
      name = `/${{ Font: "F", XObject: "S", ExtGState: "GS" }[kind]}${names.size + 1}`;
      names.set(n, name);
    }
    return name;
  }

  /** A resource name as content-stream bytes, a space before it; one array per name, so runs compare them by identity. */
  bytesOfName(name: string): Uint8Array {
    let bytes = this.nameBytes.get(name);
    if (!bytes) this.nameBytes.set(name, (bytes = ascii(" " + name)));
    return bytes;
  }

  /** The form of a keyed group of shapes, made once per document and paint; null when it cannot be one. */
  groupRef(
    key: string,
    pen: PdfPen | null,
    brush: PdfBrush | null,
    make: () => { content: string; halfWidth: number; halfHeight: number } | null,
  ): number | null {
    const known = this.groups.get(key)?.find((g) => g.pen === pen && g.brush === brush);
    if (known) return known.ref;
    const form = make();
    const ref = form ? this.shapeRef(form.content, form.halfWidth, form.halfHeight) : null;
    this.groups.set(key, [...(this.groups.get(key) ?? []), { pen, brush, ref }]);
    return ref;
  }

  /** Width, heights and encoding of a text, kept per document: hint letters repeat thousands of times. */
  measure(name: string, font: PdfFontFace, text: string, size: number): TextMeasure {
    // Keyed without making a text of the size: that is costly when done per letter.
    let bySize = this.measures.get(name);
    if (!bySize) this.measures.set(name, (bySize = new Map()));
    let byText = bySize.get(size);
    if (!byText) bySize.set(size, (byText = new Map()));
    let m = byText.get(text);
    if (!m) {
      const encoded = font.encodeText(text);
      m = {
        encoded,
        encodedBytes: ascii(" " + encoded),
        w: font.widthOfTextAtSize(text, size),
        hd: font.heightAtSize(size, { descender: true }),
        ha: font.heightAtSize(size, { descender: false }),
      };
      byText.set(text, m);
    }
    return m;
  }

  getFont(name: string): PdfFontFace {
    const font = this.fonts.get(name);
    if (!font) throw new Error("Font not found: " + name);
    return font;
  }

  async save(): Promise<Uint8Array> {
    const file = this.file;
    const size = this.pages[0]?.size ?? A4;
    for (const page of this.pages) {
      await page.flush();
      file.put(page.objectNumber, page.dictionary(this.pagesNumber, size));
    }
    const resources = Object.entries(this.resources)
      .map(([kind, names]) => `/${kind} <<${[...names].map(([n, name]) => ` ${name} ${ref(n)}`).join("")} >>`)
      .join(" ");
    file.put(this.resourcesNumber, `<< ${resources} >>`);
    const kids = this.pages.map((p) => ref(p.objectNumber)).join(" ");
    file.put(this.pagesNumber, `<< /Type /Pages /Kids [${kids}] /Count ${this.pages.length} ${mediaBox(size)} /Resources ${ref(this.resourcesNumber)} >>`);
    for (const font of this.fonts.values()) font.write(file, deflate);
    const root = file.reserve();
    file.put(root, `<< /Type /Catalog /Pages ${ref(this.pagesNumber)} >>`);
    const { title, author, date } = this.meta;
    const info = file.reserve();
    const entries = [`/Producer ${pdfText("Quillet")}`, `/Creator ${pdfText("Quillet")}`];
    if (title !== undefined) entries.push(`/Title ${pdfText(title)}`);
    if (author) entries.push(`/Author ${pdfText(author)}`);
    entries.push(`/CreationDate ${pdfDate(date)}`, `/ModDate ${pdfDate(date)}`);
    file.put(info, `<< ${entries.join(" ")} >>`);
    return file.finish(root, info);
  }
}

const mediaBox = (size: PdfSize) => `/MediaBox [0 0 ${pdfNumber(size.width)} ${pdfNumber(size.height)}]`;

const KAPPA = 0.5522847498307936;
const CENTRED = new Set([ETextAlign.TopCenter, ETextAlign.Center, ETextAlign.BottomCenter, ETextAlign.CenterBaseline]);
const RIGHT_ALIGNED = new Set([ETextAlign.TopRight, ETextAlign.CenterRight, ETextAlign.BottomRight, ETextAlign.RightBaseline]);

/** PDF numbers: at most three decimals, no trailing zeros. */
function num(v: number): string {
  const r = Math.round(v * 1000) / 1000;
  return Object.is(r, -0) ? "0" : String(r);
}

const colorText = new WeakMap<PdfColor, string>();

function colorOp(c: PdfColor, op: "rg" | "RG"): string {
  let text = colorText.get(c);
  if (text === undefined) {
    text = `${num(c.r / 255)} ${num(c.g / 255)} ${num(c.b / 255)}`;
    colorText.set(c, text);
  }
  return `${text} ${op}`;
}

/** An ellipse centred on the origin, as path operators. */
const ellipsePaths = new Map<string, string>();

function ellipsePath(rx: number, ry: number): string {
  const key = `${rx},${ry}`;
  let path = ellipsePaths.get(key);
  if (path === undefined) {
    path = makeEllipsePath(rx, ry);
    ellipsePaths.set(key, path);
  }
  return path;
}

/** An ellipse centred on (cx, cy), as path operators. */
function makeEllipsePath(rx: number, ry: number, cx = 0, cy = 0): string {
  const kx = rx * KAPPA;
  const ky = ry * KAPPA;
  const [x0, x1, x2, x3, x4] = [-rx, -kx, 0, kx, rx].map((v) => num(cx + v));
  const [y0, y1, y2, y3, y4] = [-ry, -ky, 0, ky, ry].map((v) => num(cy + v));
  return `${x4} ${y2} m ${x4} ${y3} ${x3} ${y4} ${x2} ${y4} c ${x1} ${y4} ${x0} ${y3} ${x0} ${y2} c ${x0} ${y1} ${x1} ${y0} ${x2} ${y0} c ${x3} ${y0} ${x4} ${y1} ${x4} ${y2} c h`;
}

/** A text of ASCII as bytes. */
const ascii = (text: string) => new TextEncoder().encode(text);

// The operators of a placement, as bytes copied in whole.
const SHAPE_FIRST = ascii("q 1 0 0 1");
const SHAPE_NEXT = ascii(" 1 0 0 1");
const CM = ascii(" cm");
const DO = ascii(" Do");
const TD = ascii(" Td");
const TJ = ascii(" Tj");
const TF = ascii(" Tf");
const DIGITS = 48;

/**
 * A page's operators as bytes, written as they are drawn: a braille page
 * places hundreds of dots and letters. Placements copy prepared bytes and
 * write their numbers digit by digit, so drawing makes no texts; that kept a
 * big book's export from filling the worker's heap, and keeps the code the
 * script engine compiles for the hot path small.
 */
class ContentBuffer {
  // One buffer passes from page to page: the document keeps its pages, and a
  // buffer each would hold tens of megabytes for a big book.
  private static spare: Uint8Array<ArrayBuffer> | null = null;
  private bytes: Uint8Array<ArrayBuffer> = new Uint8Array(0);
  length = 0;

  /** Appends a text; the operators are ASCII, anything else goes as UTF-8. */
  write(text: string): void {
    const n = text.length;
    this.room(3 * n);
    const bytes = this.bytes;
    let at = this.length;
    for (let i = 0; i < n; i++) {
      const c = text.charCodeAt(i);
      if (c >= 0x80) {
        at += this.utf8(text.slice(i), at);
        break;
      }
      bytes[at++] = c;
    }
    this.length = at;
  }

  /** Appends a space and a text: the separator of the tokens in a run. */
  token(text: string): void {
    this.write(" ");
    this.write(text);
  }

  /** Appends prepared bytes. */
  put(src: Uint8Array): void {
    this.room(src.length);
    this.bytes.set(src, this.length);
    this.length += src.length;
  }

  /** Appends a space and a whole number of thousandths as a decimal, no trailing zeros (as `String(v / 1000)`). */
  milli(v: number): void {
    this.room(24);
    const b = this.bytes;
    let at = this.length;
    b[at++] = 32;
    if (v < 0) {
      b[at++] = 45;
      v = -v;
    }
    let whole = Math.floor(v / 1000);
    let frac = v - whole * 1000;
    let digits = 1;
    for (let p = 10; p <= whole; p *= 10) digits++;
    for (let k = at + digits - 1; k >= at; k--) {
      b[k] = DIGITS + (whole % 10);
      whole = Math.floor(whole / 10);
    }
    at += digits;
    if (frac !== 0) {
      b[at++] = 46;
      b[at++] = DIGITS + Math.floor(frac / 100);
      frac %= 100;
      if (frac !== 0) {
        b[at++] = DIGITS + Math.floor(frac / 10);
        frac %= 10;
        if (frac !== 0) b[at++] = DIGITS + frac;
      }
    }
    this.length = at;
  }

  /** `use` of the bytes written, in place; the buffer is empty afterwards. */
  drain<T>(use: (bytes: Uint8Array) => T): T {
    const out = use(this.bytes.subarray(0, this.length));
    this.length = 0;
    if (this.bytes.length > (ContentBuffer.spare?.length ?? 0)) ContentBuffer.spare = this.bytes;
    this.bytes = new Uint8Array(0);
    return out;
  }

  text(): string {
    return new TextDecoder().decode(this.bytes.subarray(0, this.length));
  }

  private room(more: number): void {
    if (this.length + more > this.bytes.length) this.grow(more);
  }

  private utf8(rest: string, at: number): number {
    return new TextEncoder().encodeInto(rest, this.bytes.subarray(at)).written;
  }

  private grow(more: number): void {
    const size = Math.max(this.bytes.length * 2, this.length + more, 1 << 16);
    const spare = ContentBuffer.spare;
    let bigger: Uint8Array<ArrayBuffer>;
    if (spare && spare.length >= size) {
      bigger = spare;
      ContentBuffer.spare = null;
    } else {
      bigger = new Uint8Array(size);
    }
    bigger.set(this.bytes.subarray(0, this.length));
    this.bytes = bigger;
  }
}

/** A point in thousandths of a point, as the content stream writes it. */
const milli = (v: number) => Math.round(v * 1000);

const NO_RUN = 0;
const SHAPE_RUN = 1;
const TEXT_RUN = 2;

/**
 * A page's drawing is collected as content-stream bytes and written out as
 * one stream when the page is flushed: a braille page has thousands of dots,
 * and building an operator object per path segment made large documents slow
 * and memory-hungry.
 * Consecutive dots and consecutive hint letters are written as runs, which
 * keeps a 500-page book's content small enough to compress quickly.
 */
export class PageGen {
  private readonly content = new ContentBuffer();
  /**
   * The run being written: placements that follow one another without
   * leaving their group, shapes of one form moved from one to the next by
   * relative translations, and texts of one colour moved by relative line
   * offsets inside one text object. Its fields are changed in place.
   */
  private runKind = NO_RUN;
  private runShape: Uint8Array | null = null;
  private runState = "";
  private runFont = "";
  private runSize = 0;
  private runX = 0;
  private runY = 0;
  private readonly height: number;
  private readonly fontKeys = new Map<string, string>();
  private readonly alphaKeys = new Map<string, string>();
  private readonly shapeNames = new Map<string, Uint8Array>();
  private readonly groups = new Map<string, { pen: PdfPen | null; brush: PdfBrush | null; name: Uint8Array }>();
  // The page's content streams, written as the page is flushed.
  readonly contents: number[] = [];
  // The last text's paint and font, used again while they stay the same.
  private lastText: { brush: PdfBrush | null; font: string; state: string; key: string } | null = null;
  // The last dot's form, looked up again only when its size or paint changes.
  private lastShape: { width: number; height: number; pen: PdfPen | null; brush: PdfBrush | null; name: Uint8Array } | null = null;

  constructor(
    readonly gen: PdfGen,
    readonly size: PdfSize,
    readonly objectNumber: number,
  ) {
    this.height = size.height;
  }

  /** The page object, once its drawing is flushed; its size is given only where it is not the tree's. */
  dictionary(parent: number, treeSize: PdfSize): string {
    const size = this.size.width === treeSize.width && this.size.height === treeSize.height ? "" : ` ${mediaBox(this.size)}`;
    const contents = this.contents.length ? ` /Contents [${this.contents.map(ref).join(" ")}]` : "";
    return `<< /Type /Page /Parent ${ref(parent)}${size}${contents} >>`;
  }

  getXY(p: PdfPoint): PdfPoint {
    return { x: p.x, y: this.height - p.y };
  }

  /** The operators drawn so far (and not yet written out). */
  contentText(): string {
    this.endRun();
    return this.content.text();
  }

  /** Writes the collected drawing into the page as one compressed content stream. */
  async flush(): Promise<void> {
    this.endRun();
    if (this.content.length === 0) return;
    const bytes = this.content.drain(deflate);
    const n = this.gen.file.reserve();
    this.gen.file.putStream(n, " /Filter /FlateDecode", bytes);
    this.contents.push(n);
  }

  private endRun(): void {
    if (this.runKind === NO_RUN) return;
    this.content.write(this.runKind === TEXT_RUN ? " ET Q" : " Q");
    this.runKind = NO_RUN;
  }

  /** Starts an operator line of its own, after the lines before it. */
  private startOp(): void {
    this.endRun();
    if (this.content.length > 0) this.content.write("\n");
  }

  /** Places a shared form, by its name's bytes, with its origin at (x, y) in PDF coordinates. */
  private placeShape(name: Uint8Array, x: number, y: number): void {
    const mx = milli(x);
    const my = milli(y);
    const c = this.content;
    if (this.runKind === SHAPE_RUN && this.runShape === name) {
      c.put(SHAPE_NEXT);
      c.milli(mx - this.runX);
      c.milli(my - this.runY);
    } else {
      this.startOp();
      c.put(SHAPE_FIRST);
      c.milli(mx);
      c.milli(my);
      this.runKind = SHAPE_RUN;
      this.runShape = name;
    }
    c.put(CM);
    c.put(name);
    c.put(DO);
    this.runX = mx;
    this.runY = my;
  }

  /** Shows an encoded text (its bytes, a space before them) at (x, y) in PDF coordinates. */
  private placeText(state: string, font: string, size: number, encoded: Uint8Array, x: number, y: number): void {
    const mx = milli(x);
    const my = milli(y);
    const ms = milli(size);
    const c = this.content;
    if (this.runKind === TEXT_RUN && this.runState === state) {
      if (this.runFont !== font || this.runSize !== ms) {
        c.token(font);
        c.milli(ms);
        c.put(TF);
      }
      c.milli(mx - this.runX);
      c.milli(my - this.runY);
    } else {
      this.startOp();
      c.write("q BT ");
      c.write(state);
      c.write(font);
      c.milli(ms);
      c.put(TF);
      c.milli(mx);
      c.milli(my);
      this.runKind = TEXT_RUN;
      this.runState = state;
    }
    c.put(TD);
    c.put(encoded);
    c.put(TJ);
    this.runFont = font;
    this.runSize = ms;
    this.runX = mx;
    this.runY = my;
  }

  private push(op: string): void {
    this.startOp();
    this.content.write(op);
  }

  private alpha(fill: number, stroke: number): string {
    if (fill >= 1 && stroke >= 1) return "";
    const id = `${fill}/${stroke}`;
    let key = this.alphaKeys.get(id);
    if (!key) {
      key = this.gen.resourceName("ExtGState", this.gen.alphaRef(fill, stroke));
      this.alphaKeys.set(id, key);
    }
    return `${key} gs `;
  }

  /** Graphics state for a shape, and the painting operator that ends its path. */
  private paint(pen: PdfPen | null, brush: PdfBrush | null): [string, string] {
    let state = this.alpha(brush?.color.opacity ?? 1, pen?.color.opacity ?? 1);
    if (brush) state += colorOp(brush.color, "rg") + " ";
    if (pen) {
      state += `${colorOp(pen.color, "RG")} ${num(pen.thickness ?? 1)} w `;
      if (pen.dashPattern?.length) state += `[${pen.dashPattern.map(num).join(" ")}] 0 d `;
    }
    return [state, pen && brush ? "B" : pen ? "S" : "f"];
  }

  drawEllipse(pen: PdfPen | null, brush: PdfBrush | null, rect: PdfRect): void {
    if (!pen && !brush) return;
    const cx = rect.left + rect.width / 2;
    const cy = this.height - (rect.top + rect.height / 2);
    const last = this.lastShape;
    if (last && last.width === rect.width && last.height === rect.height && last.pen === pen && last.brush === brush) {
      this.placeShape(last.name, cx, cy);
      return;
    }
    const [state, op] = this.paint(pen, brush);
    const path = ellipsePath(rect.width / 2, rect.height / 2);
    if (state.includes(" gs ")) {
      this.push(`q ${state}1 0 0 1 ${num(cx)} ${num(cy)} cm ${path} ${op} Q`);
      return;
    }
    // Braille dots repeat one shape thousands of times: draw it once as a form
    // and place it, which keeps the content stream small.
    const name = this.shapeName(`${rect.width},${rect.height},${state}${op}`, () => `${state}${path} ${op}`, rect.width / 2 + (pen?.thickness ?? 1), rect.height / 2 + (pen?.thickness ?? 1));
    this.lastShape = { width: rect.width, height: rect.height, pen, brush, name };
    this.placeShape(name, cx, cy);
  }

  /**
   * A group of ellipses placed at `origin`, as `drawEllipse` draws each of
   * them; `rects` are measured from the origin. A group that recurs under one
   * key (the dots of one braille cell pattern) is drawn once as a form.
   */
  drawEllipseGroup(pen: PdfPen | null, brush: PdfBrush | null, key: string, origin: PdfPoint, rects: readonly PdfRect[]): void {
    if (!pen && !brush) return;
    let group = this.groups.get(key);
    if (!group || group.pen !== pen || group.brush !== brush) {
      const ref = this.gen.groupRef(key, pen, brush, () => this.groupForm(pen, brush, rects));
      if (!ref) {
        for (const r of rects) this.drawEllipse(pen, brush, new PdfRect(origin.x + r.x, origin.y + r.y, r.width, r.height));
        return;
      }
      group = { pen, brush, name: this.xObjectName(ref) };
      this.groups.set(key, group);
    }
    this.placeShape(group.name, origin.x, this.height - origin.y);
  }

  /** The form of a group round its origin; null when its paint cannot be shared (opacity). */
  private groupForm(pen: PdfPen | null, brush: PdfBrush | null, rects: readonly PdfRect[]) {
    const [state, op] = this.paint(pen, brush);
    if (state.includes(" gs ")) return null;
    const grow = pen?.thickness ?? 1;
    let halfWidth = 0;
    let halfHeight = 0;
    const paths: string[] = [];
    for (const r of rects) {
      const cx = r.left + r.width / 2;
      const cy = -(r.top + r.height / 2);
      halfWidth = Math.max(halfWidth, Math.abs(cx) + r.width / 2 + grow);
      halfHeight = Math.max(halfHeight, Math.abs(cy) + r.height / 2 + grow);
      paths.push(makeEllipsePath(r.width / 2, r.height / 2, cx, cy));
    }
    return { content: `${state}${paths.join(" ")} ${op}`, halfWidth, halfHeight };
  }

  /** A short resource name for a form, as bytes: a page places its dots thousands of times. */
  private xObjectName(n: number): Uint8Array {
    return this.gen.bytesOfName(this.gen.resourceName("XObject", n));
  }

  private shapeName(key: string, content: () => string, halfWidth: number, halfHeight: number): Uint8Array {
    let name = this.shapeNames.get(key);
    if (!name) {
      name = this.xObjectName(this.gen.shapeRef(content(), halfWidth, halfHeight));
      this.shapeNames.set(key, name);
    }
    return name;
  }

  drawRectangle(pen: PdfPen | null, brush: PdfBrush | null, rect: PdfRect): void {
    if (!pen && !brush) return;
    const p = this.getXY({ x: rect.left, y: rect.bottom });
    const [state, op] = this.paint(pen, brush);
    this.push(`q ${state}${num(p.x)} ${num(p.y)} ${num(rect.width)} ${num(rect.height)} re ${op} Q`);
  }

  drawLine(pen: PdfPen, from: PdfPoint, to: PdfPoint): void {
    const a = this.getXY(from);
    const b = this.getXY(to);
    const [state] = this.paint(pen, null);
    this.push(`q ${state}${num(a.x)} ${num(a.y)} m ${num(b.x)} ${num(b.y)} l S Q`);
  }

  drawString(text: string, font: PdfFont, brush: PdfBrush | null, pen: PdfPen | null, rect: PdfRect, align: ETextAlign): void {
    if (!brush && !pen) return;
    const f = this.gen.getFont(font.font);
    // Encoding first: a character the font lacks fails before anything is drawn.
    const { w, hd, ha, encoded, encodedBytes } = this.gen.measure(font.font, f, text, font.size);
    let x = rect.left;
    if (CENTRED.has(align)) x = rect.left + (rect.width - w) / 2;
    else if (RIGHT_ALIGNED.has(align)) x = rect.right - w;
    let baseline: number;
    switch (align) {
      case ETextAlign.CenterLeft:
      case ETextAlign.Center:
      case ETextAlign.CenterRight:
        baseline = rect.top + (rect.height - hd) / 2 + ha;
        break;
      case ETextAlign.BottomLeft:
      case ETextAlign.BottomCenter:
      case ETextAlign.BottomRight:
        baseline = rect.bottom - (hd - ha);
        break;
      case ETextAlign.LeftBaseline:
      case ETextAlign.CenterBaseline:
      case ETextAlign.RightBaseline:
        baseline = rect.bottom;
        break;
      default:
        baseline = rect.top + ha;
    }
    const y = this.height - baseline;
    const last = this.lastText;
    if (!pen && last && last.brush === brush && last.font === font.font) {
      this.placeText(last.state, last.key, font.size, encodedBytes, x, y);
      return;
    }
    this.startText(font, f, brush, pen, encoded, encodedBytes, x, y);
  }

  /** A text in a new paint or font; apart from `drawString`, whose every letter of a page takes the path above. */
  private startText(font: PdfFont, f: PdfFontFace, brush: PdfBrush | null, pen: PdfPen | null, encoded: string, encodedBytes: Uint8Array, x: number, y: number): void {
    const fill = brush ? brush.color : PdfColor.fromRgb(0, 0, 0);
    // With a pen the text takes the lower of the two opacities.
    const opacity = pen ? Math.min(brush?.color.opacity ?? 1, pen.color.opacity) : fill.opacity;
    let state = this.alpha(opacity, opacity) + colorOp(fill, "rg") + " ";
    if (pen) {
      state += `${colorOp(pen.color, "RG")} ${num(pen.thickness ?? 1)} w ${brush ? 2 : 1} Tr `;
      this.push(`q BT ${state}${this.fontKey(font.font, f)} ${num(font.size)} Tf ${num(x)} ${num(y)} Td ${encoded} Tj ET Q`);
      return;
    }
    const key = this.fontKey(font.font, f);
    this.lastText = { brush, font: font.font, state, key };
    this.placeText(state, key, font.size, encodedBytes, x, y);
  }


  private fontKey(name: string, font: PdfFontFace): string {
    let key = this.fontKeys.get(name);
    if (!key) {
      key = this.gen.resourceName("Font", font.objectNumber);
      this.fontKeys.set(name, key);
    }
    return key;
  }
}

