// A page of the PDF layer: shapes and aligned text drawn in a top-left
// coordinate system in points, written as one content stream that refers to
// the document's shared forms, fonts and graphics states.
import { CM, ContentBuffer, DO, milli, SHAPE_FIRST, SHAPE_NEXT, TD, TF, TJ } from "./contentStream";
import { zlib } from "./deflate";
import { PdfColor, PdfRect, TextAlign, type PdfBrush, type PdfFont, type PdfPen, type PdfPoint, type PdfSize } from "./drawing";
import { pdfNumber, ref, type PdfFile } from "./pdfFile";
import type { PdfFontFace } from "./pdfFonts";

/** A text as a font sets it, at one size. */
export interface TextMeasure {
  encoded: string;
  /** The encoded text with a space before it, as a content stream shows it. */
  encodedBytes: Uint8Array;
  /** The text's advance width. */
  width: number;
  /** The font's height from its descender to its ascender. */
  height: number;
  /** The font's height above the baseline. */
  ascent: number;
}

/** What a page draws with: its document's file, fonts and shared resources. */
export interface PageResources {
  readonly file: PdfFile;
  getFont(name: string): PdfFontFace;
  measure(name: string, font: PdfFontFace, text: string, size: number): TextMeasure;
  resourceName(kind: "Font" | "XObject" | "ExtGState", n: number): string;
  bytesOfName(name: string): Uint8Array;
  shapeRef(content: string, halfWidth: number, halfHeight: number): number;
  alphaRef(fill: number, stroke: number): number;
  groupRef(
    key: string,
    pen: PdfPen | null,
    brush: PdfBrush | null,
    make: () => { content: string; halfWidth: number; halfHeight: number } | null,
  ): number | null;
}

export const mediaBox = (size: PdfSize) => `/MediaBox [0 0 ${pdfNumber(size.width)} ${pdfNumber(size.height)}]`;

const KAPPA = 0.5522847498307936;
const CENTRED = new Set([TextAlign.TopCenter, TextAlign.Center, TextAlign.BottomCenter, TextAlign.CenterBaseline]);
const RIGHT_ALIGNED = new Set([TextAlign.TopRight, TextAlign.CenterRight, TextAlign.BottomRight, TextAlign.RightBaseline]);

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
export class PdfPage {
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
    readonly document: PageResources,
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
    const bytes = this.content.drain(zlib);
    const n = this.document.file.reserve();
    this.document.file.putStream(n, " /Filter /FlateDecode", bytes);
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
      key = this.document.resourceName("ExtGState", this.document.alphaRef(fill, stroke));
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
      const ref = this.document.groupRef(key, pen, brush, () => this.groupForm(pen, brush, rects));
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
    return this.document.bytesOfName(this.document.resourceName("XObject", n));
  }

  private shapeName(key: string, content: () => string, halfWidth: number, halfHeight: number): Uint8Array {
    let name = this.shapeNames.get(key);
    if (!name) {
      name = this.xObjectName(this.document.shapeRef(content(), halfWidth, halfHeight));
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

  drawString(text: string, font: PdfFont, brush: PdfBrush | null, pen: PdfPen | null, rect: PdfRect, align: TextAlign): void {
    if (!brush && !pen) return;
    const f = this.document.getFont(font.font);
    // Encoding first: a character the font lacks fails before anything is drawn.
    const { width: w, height, ascent, encoded, encodedBytes } = this.document.measure(font.font, f, text, font.size);
    let x = rect.left;
    if (CENTRED.has(align)) x = rect.left + (rect.width - w) / 2;
    else if (RIGHT_ALIGNED.has(align)) x = rect.right - w;
    let baseline: number;
    switch (align) {
      case TextAlign.CenterLeft:
      case TextAlign.Center:
      case TextAlign.CenterRight:
        baseline = rect.top + (rect.height - height) / 2 + ascent;
        break;
      case TextAlign.BottomLeft:
      case TextAlign.BottomCenter:
      case TextAlign.BottomRight:
        baseline = rect.bottom - (height - ascent);
        break;
      case TextAlign.LeftBaseline:
      case TextAlign.CenterBaseline:
      case TextAlign.RightBaseline:
        baseline = rect.bottom;
        break;
      default:
        baseline = rect.top + ascent;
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
      key = this.document.resourceName("Font", font.objectNumber);
      this.fontKeys.set(name, key);
    }
    return key;
  }
}

