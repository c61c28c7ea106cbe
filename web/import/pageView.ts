// The arithmetic of the import page view: zoom steps, the fitted scale, what
// lies under the pointer and what the keys do to a task rectangle.
import { handlePoints, moveRect, resizeRect, TASK_HANDLES, type Point, type TaskHandle, type TaskRect } from "./geometry";
import type { ImportTask } from "./session";

const ZOOM_STEPS = [0.25, 0.5, 0.75, 1, 1.5, 2, 3] as const;
export type Zoom = "fit" | number;

/** Space kept free around a fitted page, on each side, in CSS pixels. */
const FIT_MARGIN = 12;
/** Side of a resize handle on the screen, in CSS pixels. */
export const HANDLE_SIZE = 8;
/** Smallest drawn rectangle (each side, in page pixels) that becomes a task. */
export const MIN_DRAWN_SIZE = 10;

const EPSILON = 0.000001;

/** Never enlarges the page; a viewport without a size yet shows it at 1. */
export function fitScale(viewWidth: number, viewHeight: number, pageWidth: number, pageHeight: number): number {
  if (viewWidth <= 0 || viewHeight <= 0) return 1;
  return Math.max(
    0.05,
    Math.min((viewWidth - 2 * FIT_MARGIN) / pageWidth, (viewHeight - 2 * FIT_MARGIN) / pageHeight, 1),
  );
}

export function zoomInStep(scale: number): number {
  return ZOOM_STEPS.find((step) => step > scale + EPSILON) ?? ZOOM_STEPS[ZOOM_STEPS.length - 1];
}

export function zoomOutStep(scale: number): number {
  const i = ZOOM_STEPS.findIndex((step) => step >= scale);
  if (i < 0) return ZOOM_STEPS[ZOOM_STEPS.length - 1];
  return ZOOM_STEPS[Math.max(0, i - 1)];
}

/** Ctrl with the wheel: one step up or down from the current scale. */
export function wheelStep(scale: number, up: boolean): number {
  const last = ZOOM_STEPS.length - 1;
  const i = ZOOM_STEPS.findIndex((step) => step >= scale - EPSILON);
  if (i < 0) return up ? ZOOM_STEPS[last] : ZOOM_STEPS[0];
  return ZOOM_STEPS[up ? Math.min(i + 1, last) : Math.max(i - 1, 0)];
}

export type PointerTarget =
  | { kind: "handle"; taskId: string; handle: TaskHandle }
  | { kind: "task"; taskId: string }
  | { kind: "page" };

/**
 * What lies under a point of the page: a handle of the selected task, else the
 * topmost task, else the page. `scale` turns the handles' screen size into page pixels.
 */
export function targetAt(tasks: readonly ImportTask[], selectedTaskId: string | null, point: Point, scale: number): PointerTarget {
  const selected = tasks.find((t) => t.id === selectedTaskId);
  if (selected) {
    const reach = HANDLE_SIZE / scale / 2 + 2 / scale;
    const points = handlePoints(selected.rect);
    for (const handle of TASK_HANDLES) {
      const at = points[handle];
      if (Math.abs(point.x - at.x) <= reach && Math.abs(point.y - at.y) <= reach) {
        return { kind: "handle", taskId: selected.id, handle };
      }
    }
  }
  for (let i = tasks.length - 1; i >= 0; i--) {
    const [x, y, width, height] = tasks[i].rect;
    if (point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height) {
      return { kind: "task", taskId: tasks[i].id };
    }
  }
  return { kind: "page" };
}

export type KeyEdit = { rect: TaskRect } | { remove: true } | null;

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/**
 * What a key does to the selected task: arrows move it by 10 pixels (1 with
 * Ctrl), with Shift they move its bottom-right corner; Delete and Backspace
 * remove it. Null for any other key.
 */
export function keyEdit(
  rect: TaskRect,
  key: { key: string; ctrlKey: boolean; shiftKey: boolean },
  pageWidth: number,
  pageHeight: number,
): KeyEdit {
  if (key.key === "Delete" || key.key === "Backspace") return { remove: true };
  const direction = ARROWS[key.key];
  if (!direction) return null;
  const step = key.ctrlKey ? 1 : 10;
  const [dx, dy] = [direction[0] * step, direction[1] * step];
  return {
    rect: key.shiftKey ? resizeRect(rect, "se", dx, dy, pageWidth, pageHeight) : moveRect(rect, dx, dy, pageWidth, pageHeight),
  };
}
