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
import { footerCells, hintLetterMap, type BraillePage, type PageDrawContext } from "../output";
import { paintSketch, sketchPage, type PageOrder, type PaintTarget } from "./pageSketch";

/** The order for a page's picture: what it needs of the translator worked out here, as a worker has none. */
function pageOrder(page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): PageOrder {
  const { pageWidthMm, pageHeightMm, marginsMm, charsPerLine, translator } = ctx;
  return {
    page,
    footer: page.footer === undefined ? undefined : footerCells(page.footer, index + 1, translator, charsPerLine),
    geometry: { pageWidthMm, pageHeightMm, marginsMm },
    letters: hintLetterMap(translator),
    mode,
    widthPx,
    heightPx,
  };
}

/** Paints one page in millimetres onto a picture of the given size in pixels. */
export function paintPage(target: PaintTarget, page: BraillePage, index: number, ctx: PageDrawContext, mode: PreviewMode, widthPx: number, heightPx: number): void {
  paintSketch(target, sketchPage(pageOrder(page, index, ctx, mode, widthPx, heightPx)));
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
    const order = pageOrder(page, index, ctx, mode, widthPx, heightPx);
    const paint = () => {
      const target = element.getContext("2d");
      if (target) paintSketch(target, sketchPage(order));
    };
    if (eager) paintNow(element, paint);
    else paintLater(element, paint, () => inWorker(element, order));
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

/** Paints the page in the worker; its picture then replaces what the canvas shows. */
function inWorker(element: HTMLCanvasElement, order: PageOrder): Promise<Placement | null> | null {
  const painting = paintInWorker(order);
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
function sameDrawContext(a: PageDrawContext, b: PageDrawContext): boolean {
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
