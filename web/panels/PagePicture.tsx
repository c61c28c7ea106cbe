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
  pagePrimitives,
  type BraillePage,
  type DrawPrimitive,
  type PageDrawContext,
} from "../output";
import { paintSketch, type HintGroup, type PageSketch, type PaintTarget, type Shape } from "./pageSketch";

/** A page's drawing operations grouped: dots and letters by line, other shapes as they come. */
export interface PageDrawing {
  shapes: Shape[];
  /** The centres of the raised dots, x and y in turn, one list per line of cells. */
  dotRows: number[][];
  hints: HintGroup[];
}

// Letters that upper-case to more than one (ß) spread around their centre.
const LETTER_ADVANCE = HINT_FONT_MM * 0.6;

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

/** Where the page lies in a picture of a size: scaled to fit, keeping its aspect, centred. */
export function pictureBox(ctx: PageDrawContext, widthPx: number, heightPx: number) {
  const scale = Math.min(widthPx / ctx.pageWidthMm, heightPx / ctx.pageHeightMm);
  return { scale, x: (widthPx - ctx.pageWidthMm * scale) / 2, y: (heightPx - ctx.pageHeightMm * scale) / 2 };
}

/** Everything needed to paint one page in millimetres onto a picture of the given size in pixels. */
export function pageSketch(page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): PageSketch {
  const { shapes, dotRows, hints } = pageDrawing(pagePrimitives(page, index, ctx));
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
    shapes,
    dotRows,
    dotRadiusMm: DOT_RADIUS_MM,
    hints,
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
    else paintLater(element, paint, () => inWorker(element, sketchOf()));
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
