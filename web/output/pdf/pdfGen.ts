// Small drawing layer over pdf-lib: A4 pages, embedded fonts and shapes in a
// top-left coordinate system measured in points. Font bytes come through an
// injected file cache, so this module never touches files or the network.
import fontkit from "@pdf-lib/fontkit";
import { zlibSync } from "fflate";
import { PDFDocument, StandardFonts, type PDFContext, type PDFFont, type PDFPage, type PDFRef } from "pdf-lib";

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
export const ITALIC_FONT_NAME = "NotoSans-Italic";
export const MONO_FONT_NAME = "NotoSansMono";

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

const STANDARD_FONTS: { name: string; path: string; fallback: StandardFonts; warning: string }[] = [
  {
    name: FONT_NAME,
    path: "/font/NotoSans-Regular.ttf",
    fallback: StandardFonts.Helvetica,
    warning: "Failed to load NotoSans font, falling back to Helvetica:",
  },
  {
    name: BOLD_FONT_NAME,
    path: "/font/NotoSans-Bold.ttf",
    fallback: StandardFonts.HelveticaBold,
    warning: "Failed to load NotoSans-Bold font, falling back to HelveticaBold:",
  },
  {
    name: ITALIC_FONT_NAME,
    path: "/font/NotoSans-Italic.ttf",
    fallback: StandardFonts.HelveticaOblique,
    warning: "Failed to load NotoSans-Italic font, falling back to HelveticaOblique:",
  },
  {
    name: MONO_FONT_NAME,
    path: "/font/NotoSansMono-Regular.ttf",
    fallback: StandardFonts.Courier,
    warning: "Failed to load NotoSansMono font, falling back to Courier:",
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
  w: number;
  hd: number;
  ha: number;
}

export class PdfGen {
  readonly pages: PageGen[] = [];
  private readonly fonts = new Map<string, PDFFont>();
  private readonly measures = new Map<string, TextMeasure>();
  private readonly shapes = new Map<string, PDFRef>();

  private constructor(readonly doc: PDFDocument) {}

  static async create(pageCount = 0, landscape = false, meta: PdfMetadata = {}): Promise<PdfGen> {
    // Dates are set explicitly so a fixed clock gives the same bytes.
    const doc = await PDFDocument.create({ updateMetadata: false });
    doc.registerFontkit(fontkit);
    doc.setProducer("Quillet");
    doc.setCreator("Quillet");
    if (meta.title !== undefined) doc.setTitle(meta.title);
    if (meta.author) doc.setAuthor(meta.author);
    const date = meta.date ?? new Date();
    doc.setCreationDate(date);
    doc.setModificationDate(date);
    const gen = new PdfGen(doc);
    for (let i = 0; i < pageCount; i++) gen.addPage(landscape);
    return gen;
  }

  async initialize(): Promise<void> {
    for (const f of STANDARD_FONTS) {
      try {
        const bytes = await getFileCache().loadFont(f.path);
        await this.addFont(f.name, bytes, true);
      } catch (err) {
        console.warn(f.warning, err);
        await this.addFont(f.name, f.fallback);
      }
    }
  }

  addPage(landscape = false): PageGen {
    const size = landscape ? A4H : A4;
    const page = new PageGen(this, this.doc.addPage([size.width, size.height]));
    this.pages.push(page);
    return page;
  }

  async addFont(name: string, font: Uint8Array | StandardFonts, subset = false): Promise<void> {
    const embedded = await this.doc.embedFont(font, { subset });
    this.fonts.set(name, embedded);
    for (const key of [...this.measures.keys()]) if (key.startsWith(name + "\u0000")) this.measures.delete(key);
  }

  /** A form holding one shape drawn round the origin, shared by every page. */
  shapeRef(content: string, halfWidth: number, halfHeight: number): PDFRef {
    let ref = this.shapes.get(content);
    if (!ref) {
      const bbox = [-halfWidth, -halfHeight, halfWidth, halfHeight];
      ref = this.doc.context.register(deflatedStream(this.doc.context, content, { Type: "XObject", Subtype: "Form", BBox: bbox, Resources: {} }));
      this.shapes.set(content, ref);
    }
    return ref;
  }

  /** Width, heights and encoding of a text, kept per document: hint letters repeat thousands of times. */
  measure(name: string, font: PDFFont, text: string, size: number): TextMeasure {
    const key = `${name}\u0000${size}\u0000${text}`;
    let m = this.measures.get(key);
    if (!m) {
      m = {
        encoded: font.encodeText(text).toString(),
        w: font.widthOfTextAtSize(text, size),
        hd: font.heightAtSize(size, { descender: true }),
        ha: font.heightAtSize(size, { descender: false }),
      };
      this.measures.set(key, m);
    }
    return m;
  }

  getFont(name: string): PDFFont {
    const font = this.fonts.get(name);
    if (!font) throw new Error("Font not found: " + name);
    return font;
  }

  async save(): Promise<Uint8Array> {
    for (const page of this.pages) page.flush();
    return this.doc.save();
  }
}

const KAPPA = 0.5522847498307936;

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

function makeEllipsePath(rx: number, ry: number): string {
  const kx = rx * KAPPA;
  const ky = ry * KAPPA;
  const [x0, x1, x3, x4] = [-rx, -kx, kx, rx].map(num);
  const [y0, y1, y3, y4] = [-ry, -ky, ky, ry].map(num);
  return `${x4} 0 m ${x4} ${y3} ${x3} ${y4} 0 ${y4} c ${x1} ${y4} ${x0} ${y3} ${x0} 0 c ${x0} ${y1} ${x1} ${y0} 0 ${y0} c ${x3} ${y0} ${x4} ${y1} ${x4} 0 c h`;
}

/** Content-stream text as a compressed stream object. */
function deflatedStream(context: PDFContext, text: string, dict: Record<string, unknown> = {}) {
  return context.stream(zlibSync(new TextEncoder().encode(text), { level: 6 }), { ...dict, Filter: "FlateDecode" } as never);
}

/**
 * A page's drawing is collected as content-stream text and written out once
 * on save: a braille page has thousands of dots, and building an operator
 * object per path segment made large documents slow and memory-hungry.
 */
export class PageGen {
  private readonly ops: string[] = [];
  private readonly fontKeys = new Map<string, string>();
  private readonly alphaKeys = new Map<string, string>();
  private readonly shapeNames = new Map<string, string>();

  constructor(
    readonly gen: PdfGen,
    readonly page: PDFPage,
  ) {}

  getXY(p: PdfPoint): PdfPoint {
    return { x: p.x, y: this.page.getHeight() - p.y };
  }

  /** The operators drawn so far (and not yet written out). */
  contentText(): string {
    return this.ops.join("\n");
  }

  /** Writes the collected drawing into the page as one compressed content stream. */
  flush(): void {
    if (this.ops.length === 0) return;
    const context = this.gen.doc.context;
    const stream = deflatedStream(context, this.ops.join("\n"));
    this.page.node.addContentStream(context.register(stream));
    this.ops.length = 0;
  }

  private alpha(fill: number, stroke: number): string {
    if (fill >= 1 && stroke >= 1) return "";
    const id = `${fill}/${stroke}`;
    let key = this.alphaKeys.get(id);
    if (!key) {
      const dict = this.gen.doc.context.obj({ Type: "ExtGState", ca: fill, CA: stroke });
      key = this.page.node.newExtGState("GS", this.gen.doc.context.register(dict)).toString();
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
    const c = this.getXY({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
    const [state, op] = this.paint(pen, brush);
    const path = ellipsePath(rect.width / 2, rect.height / 2);
    if (state.includes(" gs ")) {
      this.ops.push(`q ${state}1 0 0 1 ${num(c.x)} ${num(c.y)} cm ${path} ${op} Q`);
      return;
    }
    // Braille dots repeat one shape thousands of times: draw it once as a form
    // and place it, which keeps the content stream small.
    const name = this.shapeName(`${rect.width},${rect.height},${state}${op}`, () => `${state}${path} ${op}`, rect.width / 2 + (pen?.thickness ?? 1), rect.height / 2 + (pen?.thickness ?? 1));
    this.ops.push(`q 1 0 0 1 ${num(c.x)} ${num(c.y)} cm ${name} Do Q`);
  }

  private shapeName(key: string, content: () => string, halfWidth: number, halfHeight: number): string {
    let name = this.shapeNames.get(key);
    if (!name) {
      const ref = this.gen.shapeRef(content(), halfWidth, halfHeight);
      name = this.page.node.newXObject("S", ref).toString();
      this.shapeNames.set(key, name);
    }
    return name;
  }

  drawRectangle(pen: PdfPen | null, brush: PdfBrush | null, rect: PdfRect): void {
    if (!pen && !brush) return;
    const p = this.getXY({ x: rect.left, y: rect.bottom });
    const [state, op] = this.paint(pen, brush);
    this.ops.push(`q ${state}${num(p.x)} ${num(p.y)} ${num(rect.width)} ${num(rect.height)} re ${op} Q`);
  }

  drawLine(pen: PdfPen, from: PdfPoint, to: PdfPoint): void {
    const a = this.getXY(from);
    const b = this.getXY(to);
    const [state] = this.paint(pen, null);
    this.ops.push(`q ${state}${num(a.x)} ${num(a.y)} m ${num(b.x)} ${num(b.y)} l S Q`);
  }

  drawString(text: string, font: PdfFont, brush: PdfBrush | null, pen: PdfPen | null, rect: PdfRect, align: ETextAlign): void {
    if (!brush && !pen) return;
    const f = this.gen.getFont(font.font);
    // Encoding first: a character the font lacks fails before anything is drawn.
    const { w, hd, ha, encoded } = this.gen.measure(font.font, f, text, font.size);
    let x = rect.left;
    if ([ETextAlign.TopCenter, ETextAlign.Center, ETextAlign.BottomCenter, ETextAlign.CenterBaseline].includes(align)) {
      x = rect.left + (rect.width - w) / 2;
    } else if ([ETextAlign.TopRight, ETextAlign.CenterRight, ETextAlign.BottomRight, ETextAlign.RightBaseline].includes(align)) {
      x = rect.right - w;
    }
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
    const p = this.getXY({ x, y: baseline });
    const fill = brush ? brush.color : PdfColor.fromRgb(0, 0, 0);
    // With a pen the text takes the lower of the two opacities.
    const opacity = pen ? Math.min(brush?.color.opacity ?? 1, pen.color.opacity) : fill.opacity;
    let state = this.alpha(opacity, opacity) + colorOp(fill, "rg") + " ";
    if (pen) state += `${colorOp(pen.color, "RG")} ${num(pen.thickness ?? 1)} w ${brush ? 2 : 1} Tr `;
    this.ops.push(`q BT ${state}${this.fontKey(font.font, f)} ${num(font.size)} Tf ${num(p.x)} ${num(p.y)} Td ${encoded} Tj ET Q`);
  }

  private fontKey(name: string, font: PDFFont): string {
    let key = this.fontKeys.get(name);
    if (!key) {
      key = this.page.node.newFontDictionary(font.name, font.ref).toString();
      this.fontKeys.set(name, key);
    }
    return key;
  }
}

