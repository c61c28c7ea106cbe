// One page's picture: what to draw, worked out from the page in plain numbers
// and strings, and the painting of it. Everything here needs no translator and
// no document, so a worker can do it as well as the page; both paint the same pixels.
import type { PreviewMode } from "../editor";
import {
  CELL_PITCH_MM,
  DOT_OFFSETS_MM,
  DOT_RADIUS_MM,
  DOT_SPACING_MM,
  HINT_FONT_MM,
  visitPageCells,
  type BraillePage,
  type DrawPrimitive,
  type PageGeometry,
  type Rgb,
} from "../output";

type Shape = Extract<DrawPrimitive, { kind: "line" | "rect" }>;

interface HintGroup {
  y: number;
  bold: boolean;
  text: string;
}

export interface PageSketch {
  mode: PreviewMode;
  /** Size of the picture in pixels. */
  widthPx: number;
  heightPx: number;
  /** Where the page, in millimetres, lies in the picture. */
  box: { scale: number; x: number; y: number };
  pageWidthMm: number;
  pageHeightMm: number;
  marginsMm: [number, number, number, number];
  shapes: Shape[];
  /** The centres of the raised dots, x and y in turn. */
  dots: Float64Array;
  /** Where each line of cells ends in `dots`: a line's dots are filled as one path. */
  dotLineEnds: number[];
  dotRadiusMm: number;
  /** Letters by line and weight; `hintXs` holds one centre per letter, in the same order. */
  hints: HintGroup[];
  hintXs: Float64Array;
  /** Letter size in pixels, and how far a letter sits below its hint box's top (mm). */
  hintPx: number;
  hintShiftMm: number;
}

/** A page to be pictured at a size: plain data, which can be posted to a worker. */
export interface PageOrder {
  page: BraillePage;
  /** The footer line's cells, page number included. */
  footer: string[] | undefined;
  geometry: PageGeometry;
  /** The print letter under each cell. */
  letters: Map<string, string>;
  mode: PreviewMode;
  widthPx: number;
  heightPx: number;
}

// Letters that upper-case to more than one (ß) spread around their centre.
const LETTER_ADVANCE = HINT_FONT_MM * 0.6;

type PageDrawing = Pick<PageSketch, "shapes" | "dots" | "dotLineEnds" | "hints" | "hintXs">;

/** A page's drawing operations grouped: dots and letters by line, other shapes as they come. */
function pageDrawing({ page, footer, geometry, letters }: PageOrder): PageDrawing {
  const shapes: Shape[] = [];
  const dots: number[] = [];
  const dotLineEnds: number[] = [];
  const hints: HintGroup[] = [];
  const xs: number[] = [];
  let dotY = NaN;
  let hint: HintGroup | null = null;
  visitPageCells(page, footer, geometry, letters, {
    cell(x, y, pattern) {
      if (y !== dotY && dots.length > 0) dotLineEnds.push(dots.length);
      dotY = y;
      // The raised dots in ascending order, without an array per cell.
      for (let d = 1; d <= 6; d++) if (pattern & (1 << (d - 1))) dots.push(x + DOT_OFFSETS_MM[d].x, y + DOT_OFFSETS_MM[d].y);
    },
    hint(x, y, w, _h, text, bold) {
      if (text === " ") return;
      if (!hint || hint.y !== y || hint.bold !== bold) {
        hint = { y, bold, text: "" };
        hints.push(hint);
      }
      const centre = x + w / 2;
      if (text.length === 1) {
        xs.push(centre);
        hint.text += text;
        return;
      }
      const chars = [...text];
      chars.forEach((_, k) => xs.push(centre + (k - (chars.length - 1) / 2) * LETTER_ADVANCE));
      hint.text += chars.join("");
    },
    line: (x1, y1, x2, y2, width, rgb) => shapes.push({ kind: "line", x1, y1, x2, y2, width, rgb }),
    rect: (x, y, w, h, rgb) => shapes.push({ kind: "rect", x, y, w, h, rgb }),
  });
  if (dots.length > 0) dotLineEnds.push(dots.length);
  return { shapes, dots: new Float64Array(dots), dotLineEnds, hints, hintXs: new Float64Array(xs) };
}

/** Where the page lies in a picture of a size: scaled to fit, keeping its aspect, centred. */
export function pictureBox(geometry: Pick<PageGeometry, "pageWidthMm" | "pageHeightMm">, widthPx: number, heightPx: number) {
  const scale = Math.min(widthPx / geometry.pageWidthMm, heightPx / geometry.pageHeightMm);
  return { scale, x: (widthPx - geometry.pageWidthMm * scale) / 2, y: (heightPx - geometry.pageHeightMm * scale) / 2 };
}

/** Everything needed to paint the page in millimetres onto a picture of the order's size in pixels. */
export function sketchPage(order: PageOrder): PageSketch {
  const { geometry, mode, widthPx, heightPx } = order;
  const box = pictureBox(geometry, widthPx, heightPx);
  const textOnly = mode === "text";
  return {
    mode,
    widthPx,
    heightPx,
    box,
    pageWidthMm: geometry.pageWidthMm,
    pageHeightMm: geometry.pageHeightMm,
    marginsMm: geometry.marginsMm,
    ...pageDrawing(order),
    dotRadiusMm: DOT_RADIUS_MM,
    hintPx: Math.round((textOnly ? CELL_PITCH_MM * 0.95 : HINT_FONT_MM) * box.scale * 100) / 100,
    // In "text" mode the letters stand halfway between dots 1 and 3.
    hintShiftMm: textOnly ? DOT_SPACING_MM - CELL_PITCH_MM : 0,
  };
}

const MARGIN_FRAME = { colour: "#d9d9d9", width: 0.3, dash: [1.5, 1.5] };
const FONT_FAMILY = "system-ui, sans-serif";

/** The part of a 2-D canvas context a page is painted with. */
export type PaintTarget = Pick<
  CanvasRenderingContext2D,
  | "setTransform"
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "font"
  | "textAlign"
  | "textBaseline"
  | "setLineDash"
  | "fillRect"
  | "strokeRect"
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "arc"
  | "fill"
  | "stroke"
  | "fillText"
>;

const rgb = ([r, g, b]: Rgb) => `rgb(${r},${g},${b})`;

/** Paints a sketch onto a picture of its size. */
export function paintSketch(target: PaintTarget, sketch: PageSketch): void {
  const { box, shapes, dots, hints, hintXs, mode, dotRadiusMm: radius } = sketch;
  const [top, right, bottom, left] = sketch.marginsMm;
  const width = sketch.pageWidthMm;
  const height = sketch.pageHeightMm;
  target.setTransform(box.scale, 0, 0, box.scale, box.x, box.y);
  target.fillStyle = "#fff";
  target.fillRect(0, 0, width, height);
  target.strokeStyle = MARGIN_FRAME.colour;
  target.lineWidth = MARGIN_FRAME.width;
  target.setLineDash(MARGIN_FRAME.dash);
  target.strokeRect(left, top, width - left - right, height - top - bottom);
  target.setLineDash([]);
  for (const s of shapes) {
    if (s.kind === "rect") {
      target.fillStyle = rgb(s.rgb);
      target.fillRect(s.x, s.y, s.w, s.h);
    } else {
      target.strokeStyle = rgb(s.rgb);
      target.lineWidth = s.width;
      target.beginPath();
      target.moveTo(s.x1, s.y1);
      target.lineTo(s.x2, s.y2);
      target.stroke();
    }
  }
  // In "text" mode the letters take the dots' place.
  const textOnly = mode === "text";
  target.fillStyle = "#000";
  if (!textOnly) {
    let i = 0;
    for (const end of sketch.dotLineEnds) {
      target.beginPath();
      for (; i < end; i += 2) {
        target.moveTo(dots[i] + radius, dots[i + 1]);
        target.arc(dots[i], dots[i + 1], radius, 0, 2 * Math.PI);
      }
      target.fill();
    }
  }
  if (mode === "dots") return;
  // Letters are placed in pixels at their own size, not scaled from a tiny font.
  target.setTransform(1, 0, 0, 1, 0, 0);
  target.textAlign = "center";
  target.textBaseline = textOnly ? "middle" : "hanging";
  // Setting a font costs a parse each time: set it only when the weight changes.
  let font = "";
  let k = 0;
  for (const h of hints) {
    const wanted = `${h.bold ? "bold " : ""}${sketch.hintPx}px ${FONT_FAMILY}`;
    if (wanted !== font) target.font = font = wanted;
    const y = box.y + (h.y + sketch.hintShiftMm) * box.scale;
    for (const ch of h.text) target.fillText(ch, box.x + hintXs[k++] * box.scale, y);
  }
}
