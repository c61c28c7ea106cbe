// A document of the PDF layer: A4 pages, the fonts embedded as subsets, the
// forms and graphics states its pages share, and the finished file. Font
// bytes come through an injected file cache, so the layer never touches
// files or the network.
import { ascii } from "./contentStream";
import { zlib } from "./deflate";
import { A4, A4_LANDSCAPE, BOLD_FONT_NAME, FONT_NAME, type PdfBrush, type PdfPen } from "./drawing";
import { PDF_FONT_FILES } from "./fontFiles";
import { PdfFile, pdfDate, pdfNumber, pdfText, ref } from "./pdfFile";
import { EmbeddedFont, StandardFont, type PdfFontFace, type StandardFontName } from "./pdfFonts";
import { mediaBox, PdfPage, type PageResources, type TextMeasure } from "./pdfPage";
import { TrueTypeFont } from "./trueType";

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

export class PdfDocument implements PageResources {
  readonly pages: PdfPage[] = [];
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

  static async create(pageCount = 0, landscape = false, meta: PdfMetadata = {}): Promise<PdfDocument> {
    // Dates are set explicitly so a fixed clock gives the same bytes.
    const doc = new PdfDocument({ ...meta, date: meta.date ?? new Date() });
    for (let i = 0; i < pageCount; i++) doc.addPage(landscape);
    return doc;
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

  addPage(landscape = false): PdfPage {
    const size = landscape ? A4_LANDSCAPE : A4;
    const page = new PdfPage(this, size, this.file.reserve());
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
      this.file.putStream(n, ` /Type /XObject /Subtype /Form /BBox [${bbox}] /Resources << >> /Filter /FlateDecode`, zlib(new TextEncoder().encode(content)));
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
        width: font.widthOfTextAtSize(text, size),
        height: font.heightAtSize(size, { descender: true }),
        ascent: font.heightAtSize(size, { descender: false }),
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
    for (const font of this.fonts.values()) font.write(file, zlib);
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

