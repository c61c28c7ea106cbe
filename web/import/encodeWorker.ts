// Crops and encodes off the page's thread. A page's bitmap is lent here to be
// cut into its regions and goes straight back; each region is then encoded as
// the pipeline does, by whichever worker is free.
import type { TaskRect } from "./geometry";
import { cropCanvas, encodeBitmap, encodeCanvas, type EncodedImage } from "./images";

export type EncodeRequest =
  | { id: number; kind: "crop"; page: ImageBitmap; rects: TaskRect[] }
  | { id: number; kind: "encode"; bitmap: ImageBitmap };

export type EncodeReply =
  | { kind: "ready" }
  | { id: number; kind: "crop"; page: ImageBitmap; crops: ImageBitmap[] }
  | ({ id: number; kind: "encode" } & EncodedImage)
  | { id: number; kind: "crop" | "encode"; error: string; page?: ImageBitmap };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
  postMessage(message: EncodeReply, transfer?: Transferable[]): void;
};

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function crop(id: number, page: ImageBitmap, rects: TaskRect[]) {
  const crops: ImageBitmap[] = [];
  try {
    const image = { bitmap: page, width: page.width, height: page.height };
    for (const rect of rects) crops.push((cropCanvas(image, rect) as OffscreenCanvas).transferToImageBitmap());
  } catch (failure) {
    for (const bitmap of crops) bitmap.close();
    scope.postMessage({ id, kind: "crop", error: messageOf(failure), page }, [page]);
    return;
  }
  // The page goes back at once: it is still the page's, shown and kept should a later step fail.
  scope.postMessage({ id, kind: "crop", page, crops }, [page, ...crops]);
}

/** A canvas showing the bitmap itself, without drawing a copy of it. */
function canvasOf(bitmap: ImageBitmap): OffscreenCanvas | null {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const renderer = canvas.getContext("bitmaprenderer") as ImageBitmapRenderingContext | null;
  if (!renderer) return null;
  renderer.transferFromImageBitmap(bitmap);
  return canvas;
}

async function encode(id: number, bitmap: ImageBitmap) {
  try {
    const canvas = canvasOf(bitmap);
    const encoded = canvas ? await encodeCanvas(canvas) : await encodeBitmap(bitmap);
    scope.postMessage({ id, kind: "encode", ...encoded }, [encoded.bytes.buffer]);
  } catch (failure) {
    scope.postMessage({ id, kind: "encode", error: messageOf(failure) });
  } finally {
    bitmap.close();
  }
}

scope.onmessage = ({ data }) => {
  if (data.kind === "crop") crop(data.id, data.page, data.rects);
  else void encode(data.id, data.bitmap);
};

// Told only once the script runs: no bitmap is lent to a worker that could not start.
scope.postMessage({ kind: "ready" });
