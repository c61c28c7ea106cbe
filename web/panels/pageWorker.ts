// Paints page pictures off the page's thread: a sketch comes in, its picture
// goes back as a bitmap.
import { paintSketch, type PageSketch } from "./pageSketch";

export type PageWorkerRequest = { id: number; sketch: PageSketch };
export type PageWorkerReply = { id: number; bitmap: ImageBitmap } | { id: number; error: string };

const scope = self as unknown as {
  postMessage(message: PageWorkerReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<PageWorkerRequest>) => void): void;
};

scope.addEventListener("message", ({ data: { id, sketch } }) => {
  try {
    const canvas = new OffscreenCanvas(sketch.widthPx, sketch.heightPx);
    const target = canvas.getContext("2d");
    if (!target) throw new Error("no 2-D context in the worker");
    paintSketch(target, sketch);
    const bitmap = canvas.transferToImageBitmap();
    scope.postMessage({ id, bitmap }, [bitmap]);
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  }
});
