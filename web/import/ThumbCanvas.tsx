// A thumbnail shown from a bitmap that the canvas takes over, without a copy;
// its pixels go as soon as it leaves, not at the page's next collection. An
// image element would keep its decoded pixels in the web view's cache.
import { useLayoutEffect, useRef } from "preact/hooks";

/** Puts the bitmap on the canvas: its pixels become the canvas's own. */
export function showBitmap(canvas: HTMLCanvasElement, bitmap: ImageBitmap): void {
  const context = canvas.getContext("bitmaprenderer");
  if (context) return context.transferFromImageBitmap(bitmap);
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("2d")?.drawImage(bitmap, 0, 0);
  bitmap.close();
}

/** Lets the canvas's pixels go. */
export function clearCanvas(canvas: HTMLCanvasElement): void {
  const context = canvas.getContext("bitmaprenderer");
  context?.transferFromImageBitmap(null);
  canvas.width = 0;
  canvas.height = 0;
}

/** Shows `bitmap`, which it takes over; a later bitmap replaces it. */
export function ThumbCanvas({ bitmap, class: className }: { bitmap: ImageBitmap; class: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const element = canvas.current!;
    showBitmap(element, bitmap);
  }, [bitmap]);
  useLayoutEffect(() => {
    const element = canvas.current!;
    return () => clearCanvas(element);
  }, []);
  return <canvas ref={canvas} class={className} aria-hidden="true" />;
}
