// Small drawing layer over pdf-lib: A4 pages, embedded fonts and shapes in a
// top-left coordinate system measured in points. Font bytes come through an
// injected file cache, so this module never touches files or the network.
import fontkit from "@pdf-lib/fontkit";
import {
  LineCapStyle,
  PDFDocument,
  StandardFonts,
  TextRenderingMode,
  popGraphicsState,
  pushGraphicsState,
  rgb,
  setLineWidth,
  setStrokingRgbColor,
  setTextRenderingMode,
  type PDFFont,
  type PDFPage,
} from "pdf-lib";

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
  toPdfLib() {
    return rgb(this.r / 255, this.g / 255, this.b / 255);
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

export class PdfGen {
  readonly pages: PageGen[] = [];
  private readonly fonts = new Map<string, PDFFont>();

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
  }

  getFont(name: string): PDFFont {
    const font = this.fonts.get(name);
    if (!font) throw new Error("Font not found: " + name);
    return font;
  }

  async save(): Promise<Uint8Array> {
    return this.doc.save();
  }
}

export class PageGen {
  constructor(
    readonly gen: PdfGen,
    readonly page: PDFPage,
  ) {}

  getXY(p: PdfPoint): PdfPoint {
    return { x: p.x, y: this.page.getHeight() - p.y };
  }

  drawEllipse(pen: PdfPen | null, brush: PdfBrush | null, rect: PdfRect): void {
    if (!pen && !brush) return;
    const c = this.getXY({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
    this.page.drawEllipse({
      x: c.x,
      y: c.y,
      xScale: rect.width / 2,
      yScale: rect.height / 2,
      ...shapeStyle(pen, brush),
    });
  }

  drawRectangle(pen: PdfPen | null, brush: PdfBrush | null, rect: PdfRect): void {
    if (!pen && !brush) return;
    const p = this.getXY({ x: rect.left, y: rect.bottom });
    this.page.drawRectangle({ x: p.x, y: p.y, width: rect.width, height: rect.height, ...shapeStyle(pen, brush) });
  }

  drawLine(pen: PdfPen, from: PdfPoint, to: PdfPoint): void {
    this.page.drawLine({
      start: this.getXY(from),
      end: this.getXY(to),
      thickness: pen.thickness ?? 1,
      color: pen.color.toPdfLib(),
      opacity: pen.color.opacity,
      dashArray: pen.dashPattern,
      lineCap: LineCapStyle.Butt,
    });
  }

  drawString(text: string, font: PdfFont, brush: PdfBrush | null, pen: PdfPen | null, rect: PdfRect, align: ETextAlign): void {
    if (!brush && !pen) return;
    const f = this.gen.getFont(font.font);
    const w = f.widthOfTextAtSize(text, font.size);
    const hd = f.heightAtSize(font.size, { descender: true });
    const ha = f.heightAtSize(font.size, { descender: false });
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
    const fillColor = brush ? brush.color : PdfColor.fromRgb(0, 0, 0);
    const opacity = pen ? Math.min(brush?.color.opacity ?? 1, pen.color.opacity) : (brush?.color.opacity ?? 1);
    if (pen) {
      const pc = pen.color;
      this.page.pushOperators(
        pushGraphicsState(),
        setTextRenderingMode(brush ? TextRenderingMode.FillAndOutline : TextRenderingMode.Outline),
        setStrokingRgbColor(pc.r / 255, pc.g / 255, pc.b / 255),
        setLineWidth(pen.thickness ?? 1),
      );
    }
    this.page.drawText(text, { x: p.x, y: p.y, size: font.size, font: f, color: fillColor.toPdfLib(), opacity });
    if (pen) this.page.pushOperators(popGraphicsState());
  }
}

function shapeStyle(pen: PdfPen | null, brush: PdfBrush | null) {
  return {
    color: brush ? brush.color.toPdfLib() : undefined,
    opacity: brush ? brush.color.opacity : undefined,
    borderColor: pen ? pen.color.toPdfLib() : undefined,
    borderWidth: pen ? (pen.thickness ?? 1) : 0,
    borderOpacity: pen ? pen.color.opacity : undefined,
    borderDashArray: pen?.dashPattern,
  };
}
