// How the Source panel sizes, turns and zooms the image.

const SOURCE_ZOOM_STEPS: readonly number[] = [0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4];

/** "fit" or one of the zoom steps. */
export type SourceZoom = "fit" | number;

// The viewport's padding on both sides.
const VIEWPORT_INSET = 16;
const STEP_EPSILON = 0.001;

export interface Size {
  width: number;
  height: number;
}

/** The image's box on screen: its sides swap when it lies on its side. */
export function displayBox(image: Size, rotation: number): Size {
  return rotation === 90 || rotation === 270 ? { width: image.height, height: image.width } : { ...image };
}

/** The factor that fits the box into the viewport; fit never enlarges. */
export function fitFactor(box: Size, viewport: Size): number {
  if (box.width === 0 || box.height === 0 || viewport.width === 0 || viewport.height === 0) return 1;
  return Math.min((viewport.width - VIEWPORT_INSET) / box.width, (viewport.height - VIEWPORT_INSET) / box.height, 1);
}

/** The next step in from the factor in force; null beyond the last. */
export function zoomIn(factor: number): number | null {
  return SOURCE_ZOOM_STEPS.find((step) => step > factor + STEP_EPSILON) ?? null;
}

/** The next step out from the factor in force; null beyond the first. */
export function zoomOut(factor: number): number | null {
  return SOURCE_ZOOM_STEPS.findLast((step) => step < factor - STEP_EPSILON) ?? null;
}

export interface StageLayout {
  factor: number;
  stage: Size;
  image: Size;
}

/** The stage that holds the turned image, and the image's own size on it, at the zoom in force. */
export function stageLayout(image: Size, rotation: number, viewport: Size, zoom: SourceZoom): StageLayout {
  const box = displayBox(image, rotation);
  const factor = zoom === "fit" ? fitFactor(box, viewport) : zoom;
  return {
    factor,
    stage: { width: Math.round(box.width * factor), height: Math.round(box.height * factor) },
    image: { width: Math.round(image.width * factor), height: Math.round(image.height * factor) },
  };
}

/** The last component of a path written with either kind of separator. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}
