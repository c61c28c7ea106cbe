// Paints page pictures off the page's thread: a page comes in, its picture
// goes back as a bitmap.
import { paintSketch, sketchPage, type PageOrder } from "./pageSketch";

export type PageWorkerRequest = { id: number; order: PageOrder };
export type PageWorkerReply = { id: number; bitmap: ImageBitmap } | { id: number; error: string };

const scope = self as unknown as {
  postMessage(message: PageWorkerReply, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: MessageEvent<PageWorkerRequest>) => void): void;
};

scope.addEventListener("message", ({ data: { id, order } }) => {
  try {
    const canvas = new OffscreenCanvas(order.widthPx, order.heightPx);
    const target = canvas.getContext("2d");
    if (!target) throw new Error("no 2-D context in the worker");
    paintSketch(target, sketchPage(order));
    const bitmap = canvas.transferToImageBitmap();
    scope.postMessage({ id, bitmap }, [bitmap]);
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  }
});
