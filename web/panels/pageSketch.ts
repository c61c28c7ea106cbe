// One page's picture as plain numbers and strings, and the painting of it.
// Being plain data, a sketch can be painted on the page or handed to a worker
// and painted there; both paint the same pixels.
import type { PreviewMode } from "../editor";
import type { DrawPrimitive, Rgb } from "../output";

export type Shape = Extract<DrawPrimitive, { kind: "line" | "rect" }>;

export interface HintGroup {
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

/** The arrays a sketch can hand over to a worker instead of copying them. */
export const sketchBuffers = (sketch: PageSketch): ArrayBuffer[] => [sketch.dots.buffer as ArrayBuffer, sketch.hintXs.buffer as ArrayBuffer];

export const MARGIN_FRAME = { colour: "#d9d9d9", width: 0.3, dash: [1.5, 1.5] };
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
