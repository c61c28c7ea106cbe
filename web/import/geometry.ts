// Task rectangles on a page image: [x, y, width, height] in the page's pixels,
// origin top left. Plain functions; the import session and the page view use them.

export type TaskRect = [x: number, y: number, width: number, height: number];
export type TaskHandle = "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";
export interface Point {
  x: number;
  y: number;
}

/** Smallest width and smallest height of a task rectangle, in pixels. */
const MIN_TASK_SIZE = 20;
/** Resize handles, in drawing order. */
export const TASK_HANDLES: readonly TaskHandle[] = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

/** Nearest integer, a half going upwards (Math.round already does so, also below zero). */
export const roundHalfUp = Math.round;

export function normaliseRect(a: Point, b: Point): TaskRect {
  return [Math.min(a.x, b.x), Math.min(a.y, b.y), Math.abs(b.x - a.x), Math.abs(b.y - a.y)];
}

/** Sized first (at least 20 × 20, at most the page), then moved inside the page. */
export function clampRect(rect: TaskRect, pageWidth: number, pageHeight: number): TaskRect {
  let [x, y, width, height] = rect.map(roundHalfUp) as TaskRect;
  width = Math.max(MIN_TASK_SIZE, Math.min(width, pageWidth));
  height = Math.max(MIN_TASK_SIZE, Math.min(height, pageHeight));
  x = Math.max(0, Math.min(x, pageWidth - width));
  y = Math.max(0, Math.min(y, pageHeight - height));
  return [x, y, width, height];
}

export function moveRect(rect: TaskRect, dx: number, dy: number, pageWidth: number, pageHeight: number): TaskRect {
  const [x, y, width, height] = rect;
  return clampRect([x + dx, y + dy, width, height], pageWidth, pageHeight);
}

/** Moves the edges the handle holds by the pointer's travel; the other edges stay. */
export function resizeRect(
  rect: TaskRect,
  handle: TaskHandle,
  dx: number,
  dy: number,
  pageWidth: number,
  pageHeight: number,
): TaskRect {
  let [x, y, width, height] = rect;
  const right = x + width;
  const bottom = y + height;
  if (handle.includes("w")) x = Math.min(x + dx, right - MIN_TASK_SIZE);
  if (handle.includes("e")) width = Math.max(MIN_TASK_SIZE, width + dx);
  if (handle.includes("n")) y = Math.min(y + dy, bottom - MIN_TASK_SIZE);
  if (handle.includes("s")) height = Math.max(MIN_TASK_SIZE, height + dy);
  if (handle.includes("w")) width = right - x;
  if (handle.includes("n")) height = bottom - y;
  return clampRect([x, y, width, height], pageWidth, pageHeight);
}

export function handlePoints(rect: TaskRect): Record<TaskHandle, Point> {
  const [x, y, w, h] = rect;
  return {
    nw: { x, y },
    n: { x: x + w / 2, y },
    ne: { x: x + w, y },
    e: { x: x + w, y: y + h / 2 },
    se: { x: x + w, y: y + h },
    s: { x: x + w / 2, y: y + h },
    sw: { x, y: y + h },
    w: { x, y: y + h / 2 },
  };
}

/** The rectangle after its page, of pageWidth × pageHeight before the turn, turns 90° clockwise. */
export function rotateRectClockwise(rect: TaskRect, _pageWidth: number, pageHeight: number): TaskRect {
  const [x, y, width, height] = rect;
  return [pageHeight - y - height, x, height, width];
}

/** Centred, a third of each side. */
export function defaultTaskRect(pageWidth: number, pageHeight: number): TaskRect {
  const width = Math.max(MIN_TASK_SIZE, roundHalfUp(pageWidth / 3));
  const height = Math.max(MIN_TASK_SIZE, roundHalfUp(pageHeight / 3));
  return [roundHalfUp((pageWidth - width) / 2), roundHalfUp((pageHeight - height) / 2), width, height];
}
