// The drawing vocabulary of the PDF layer: sizes, points and boxes in points
// measured from a page's top left corner, colours, paints, fonts by name and
// the alignments of a text in its box.

/** Points (a PDF's unit) in a millimetre. */
export const POINTS_PER_MM = 72 / 25.4;

const mmToPoints = (mm: number): number => mm * POINTS_PER_MM;

export interface PdfSize {
  width: number;
  height: number;
}

export const A4: PdfSize = { width: mmToPoints(210), height: mmToPoints(297) };
export const A4_LANDSCAPE: PdfSize = { width: A4.height, height: A4.width };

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

/** Where a text sits in its box: the corners and middles, and on the box's bottom as its baseline. */
export enum TextAlign {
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
