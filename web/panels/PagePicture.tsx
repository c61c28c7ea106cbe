// One braille page as a picture, from the same drawing operations the braille
// PDF uses: a white page, its dashed margin frame, heading bars and rules, the
// raised dots of each line and the print letters under them. It is painted
// once into a canvas, whose pixels the web view keeps, so scrolling the list
// does not draw the dots again; pages beyond the view are painted in a worker.
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import { dropPaint, paintLater, paintNow, type Placement } from "./paintQueue";
import { paintInWorker } from "./pagePainter";
import type { PreviewMode } from "../editor";
import {
  CELL_PITCH_MM,
  DOT_OFFSETS_MM,
  DOT_RADIUS_MM,
  DOT_SPACING_MM,
  HINT_FONT_MM,
  visitPagePrimitives,
  type BraillePage,
  type PageDrawContext,
} from "../output";
import { paintSketch, type HintGroup, type PageSketch, type PaintTarget, type Shape } from "./pageSketch";

// Letters that upper-case to more than one (ß) spread around their centre.
const LETTER_ADVANCE = HINT_FONT_MM * 0.6;

type PageDrawing = Pick<PageSketch, "shapes" | "dots" | "dotLineEnds" | "hints" | "hintXs">;

/** A page's drawing operations grouped: dots and letters by line, other shapes as they come. */
function pageDrawing(page: BraillePage, index: number, ctx: PageDrawContext): PageDrawing {
  const shapes: Shape[] = [];
  const dots: number[] = [];
  const dotLineEnds: number[] = [];
  const hints: HintGroup[] = [];
  const xs: number[] = [];
  let dotY = NaN;
  let hint: HintGroup | null = null;
  visitPagePrimitives(page, index, ctx, {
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
  return { shapes, dots: Float64Array.from(dots), dotLineEnds, hints, hintXs: Float64Array.from(xs) };
}

/** Where the page lies in a picture of a size: scaled to fit, keeping its aspect, centred. */
export function pictureBox(ctx: PageDrawContext, widthPx: number, heightPx: number) {
  const scale = Math.min(widthPx / ctx.pageWidthMm, heightPx / ctx.pageHeightMm);
  return { scale, x: (widthPx - ctx.pageWidthMm * scale) / 2, y: (heightPx - ctx.pageHeightMm * scale) / 2 };
}

/** Everything needed to paint one page in millimetres onto a picture of the given size in pixels. */
export function pageSketch(page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): PageSketch {
  const drawing = pageDrawing(page, index, ctx);
  const box = pictureBox(ctx, widthPx, heightPx);
  const textOnly = mode === "text";
  return {
    mode,
    widthPx,
    heightPx,
    box,
    pageWidthMm: ctx.pageWidthMm,
    pageHeightMm: ctx.pageHeightMm,
    marginsMm: ctx.marginsMm,
    ...drawing,
    dotRadiusMm: DOT_RADIUS_MM,
    hintPx: Math.round((textOnly ? CELL_PITCH_MM * 0.95 : HINT_FONT_MM) * box.scale * 100) / 100,
    // In "text" mode the letters stand halfway between dots 1 and 3.
    hintShiftMm: textOnly ? DOT_SPACING_MM - CELL_PITCH_MM : 0,
  };
}

/** Paints one page in millimetres onto a picture of the given size in pixels. */
export function paintPage(target: PaintTarget, page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): void {
  paintSketch(target, pageSketch(page, index, ctx, mode, widthPx, heightPx));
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
    let sketch: PageSketch | null = null;
    const sketchOf = () => (sketch ??= pageSketch(page, index, ctx, mode, widthPx, heightPx));
    const paint = () => {
      const target = element.getContext("2d");
      if (target) paintSketch(target, sketchOf());
    };
    if (eager) paintNow(element, paint);
    else
      paintLater(element, paint, () => {
        const started = inWorker(element, sketchOf());
        // Its arrays went to the worker: should the worker fail, the page is sketched again.
        if (started) sketch = null;
        return started;
      });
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

/** Paints a sketch in the worker; its picture then replaces what the canvas shows. */
function inWorker(element: HTMLCanvasElement, sketch: PageSketch): Promise<Placement | null> | null {
  const painting = paintInWorker(sketch);
  return (
    painting?.then((bitmap) =>
      bitmap
        ? {
            put() {
              const target = element.getContext("2d");
              if (target) {
                target.resetTransform();
                target.clearRect(0, 0, element.width, element.height);
                target.drawImage(bitmap, 0, 0);
              }
              bitmap.close();
            },
            discard: () => bitmap.close(),
          }
        : null,
    ) ?? null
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
