// One braille page as a picture, from the same drawing operations the braille
// PDF uses: a white page, its dashed margin frame, heading bars and rules, the
// raised dots of each line and the print letters under them. It is painted
// once into a canvas, whose pixels the web view keeps, so scrolling the list
// does not draw the dots again.
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import { dropPaint, paintLater, paintNow } from "./paintQueue";
import type { PreviewMode } from "../editor";
import {
  CELL_PITCH_MM,
  DOT_OFFSETS_MM,
  DOT_RADIUS_MM,
  DOT_SPACING_MM,
  HINT_FONT_MM,
  pagePrimitives,
  type BraillePage,
  type DrawPrimitive,
  type PageDrawContext,
  type Rgb,
} from "../output";

type Shape = Extract<DrawPrimitive, { kind: "line" | "rect" }>;

export interface HintGroup {
  y: number;
  bold: boolean;
  /** One centre per character of `text`. */
  xs: number[];
  text: string;
}

export interface PageDrawing {
  shapes: Shape[];
  /** The centres of the raised dots, x and y in turn, one list per line of cells. */
  dotRows: number[][];
  hints: HintGroup[];
}

// Letters that upper-case to more than one (ß) spread around their centre.
const LETTER_ADVANCE = HINT_FONT_MM * 0.6;
export const MARGIN_FRAME = { colour: "#d9d9d9", width: 0.3, dash: [1.5, 1.5] };
const FONT_FAMILY = "system-ui, sans-serif";

/** Groups a page's drawing operations: dots and letters by line, other shapes as they come. */
export function pageDrawing(primitives: readonly DrawPrimitive[]): PageDrawing {
  const shapes: Shape[] = [];
  const dotRows: number[][] = [];
  const hints: HintGroup[] = [];
  let dots: number[] | null = null;
  let dotY = NaN;
  let hint: HintGroup | null = null;
  for (const p of primitives) {
    if (p.kind === "cell") {
      if (!dots || p.y !== dotY) {
        dots = [];
        dotRows.push(dots);
        dotY = p.y;
      }
      // The raised dots in ascending order, without an array per cell.
      for (let d = 1; d <= 6; d++) if (p.pattern & (1 << (d - 1))) dots.push(p.x + DOT_OFFSETS_MM[d].x, p.y + DOT_OFFSETS_MM[d].y);
    } else if (p.kind === "hint") {
      if (p.text === " ") continue;
      if (!hint || hint.y !== p.y || hint.bold !== p.bold) {
        hint = { y: p.y, bold: p.bold, xs: [], text: "" };
        hints.push(hint);
      }
      const centre = p.x + p.w / 2;
      if (p.text.length === 1) {
        hint.xs.push(centre);
        hint.text += p.text;
        continue;
      }
      const chars = [...p.text];
      chars.forEach((_, k) => hint!.xs.push(centre + (k - (chars.length - 1) / 2) * LETTER_ADVANCE));
      hint.text += chars.join("");
    } else {
      shapes.push(p);
    }
  }
  return { shapes, dotRows, hints };
}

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

/** Where the page lies in a picture of a size: scaled to fit, keeping its aspect, centred. */
export function pictureBox(ctx: PageDrawContext, widthPx: number, heightPx: number) {
  const scale = Math.min(widthPx / ctx.pageWidthMm, heightPx / ctx.pageHeightMm);
  return { scale, x: (widthPx - ctx.pageWidthMm * scale) / 2, y: (heightPx - ctx.pageHeightMm * scale) / 2 };
}

/** Paints one page in millimetres onto a picture of the given size in pixels. */
export function paintPage(target: PaintTarget, page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): void {
  const { shapes, dotRows, hints } = pageDrawing(pagePrimitives(page, index, ctx));
  const box = pictureBox(ctx, widthPx, heightPx);
  const [top, right, bottom, left] = ctx.marginsMm;
  const width = ctx.pageWidthMm;
  const height = ctx.pageHeightMm;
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
  // In "text" mode the letters take the dots' place: halfway between dots 1 and 3.
  const textOnly = mode === "text";
  target.fillStyle = "#000";
  if (!textOnly) {
    for (const dots of dotRows) {
      target.beginPath();
      for (let i = 0; i < dots.length; i += 2) {
        target.moveTo(dots[i] + DOT_RADIUS_MM, dots[i + 1]);
        target.arc(dots[i], dots[i + 1], DOT_RADIUS_MM, 0, 2 * Math.PI);
      }
      target.fill();
    }
  }
  if (mode === "dots") return;
  // Letters are placed in pixels at their own size, not scaled from a tiny font.
  target.setTransform(1, 0, 0, 1, 0, 0);
  target.textAlign = "center";
  target.textBaseline = textOnly ? "middle" : "hanging";
  const size = Math.round((textOnly ? CELL_PITCH_MM * 0.95 : HINT_FONT_MM) * box.scale * 100) / 100;
  // Setting a font costs a parse each time: set it only when the weight changes.
  let font = "";
  for (const h of hints) {
    const wanted = `${h.bold ? "bold " : ""}${size}px ${FONT_FAMILY}`;
    if (wanted !== font) target.font = font = wanted;
    const y = box.y + (textOnly ? h.y - CELL_PITCH_MM + DOT_SPACING_MM : h.y) * box.scale;
    let k = 0;
    for (const ch of h.text) target.fillText(ch, box.x + h.xs[k++] * box.scale, y);
  }
}

export interface PagePictureProps {
  page: BraillePage;
  index: number;
  ctx: PageDrawContext;
  mode: PreviewMode;
  /** Size on screen in CSS pixels. */
  width: number;
  height: number;
  /** Painted at once (the default); else after the frame, as the page is not in view yet. */
  eager?: boolean;
}

function PagePictureView(props: PagePictureProps) {
  const { page, index, ctx, mode, width, height, eager = true } = props;
  const canvas = useRef<HTMLCanvasElement>(null);
  const painted = useRef<PagePictureProps | null>(null);
  const ratio = typeof devicePixelRatio === "number" && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const widthPx = Math.round(width * ratio);
  const heightPx = Math.round(height * ratio);
  useLayoutEffect(() => {
    const element = canvas.current;
    if (!element) return;
    if (painted.current && samePicture(painted.current, props)) {
      // Came into view before its turn: paint what waits now.
      if (eager) paintNow(element);
      return;
    }
    painted.current = props;
    const paint = () => {
      const target = element.getContext("2d");
      if (target) paintPage(target, page, index, ctx, mode, widthPx, heightPx);
    };
    if (eager) paintNow(element, paint);
    else paintLater(element, paint);
  });
  useLayoutEffect(() => {
    const element = canvas.current;
    return () => {
      if (element) dropPaint(element);
    };
  }, []);
  return (
    <canvas
      ref={canvas}
      class="pages-panel__picture"
      width={widthPx}
      height={heightPx}
      style={{ width: `${width}px`, height: `${height}px` }}
      aria-hidden="true"
    />
  );
}

/** Two drawing contexts that draw the same: each build makes a new one with the same values. */
export function sameDrawContext(a: PageDrawContext, b: PageDrawContext): boolean {
  return (
    a === b ||
    (a.pageWidthMm === b.pageWidthMm &&
      a.pageHeightMm === b.pageHeightMm &&
      a.charsPerLine === b.charsPerLine &&
      a.translator === b.translator &&
      a.marginsMm.every((m, i) => m === b.marginsMm[i]))
  );
}

/** Whether two pictures show the same: the page, its number, the drawing context, the mode and the size. */
function samePicture(a: PagePictureProps, b: PagePictureProps): boolean {
  return a.page === b.page && a.index === b.index && a.mode === b.mode && a.width === b.width && a.height === b.height && sameDrawContext(a.ctx, b.ctx);
}

/** A page is painted again only when what it shows changes. */
export const PagePicture = memo(PagePictureView, (a, b) => (a.eager ?? true) === (b.eager ?? true) && samePicture(a, b));
