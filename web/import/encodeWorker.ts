// Encodes off the page's thread: a page as it waits in the import (its bitmap
// handed over and closed here), and the crops of a waiting page, decoded here
// from its bytes so that its pixels never travel between threads.
import type { TaskRect } from "./geometry";
import {
  context2d,
  createCanvas,
  cropCanvas,
  decodeStoredPage,
  encodeCanvas,
  encodeStoredPage,
  encodeStoredPixels,
  type EncodedImage,
  type PagePixels,
} from "./images";

export type EncodeRequest =
  | { id: number; kind: "page"; bitmap: ImageBitmap }
  /** A rendered page's pixels, handed over. */
  | { id: number; kind: "pixels"; page: PagePixels }
  | { id: number; kind: "regions"; page: EncodedImage; rects: TaskRect[] }
  /** A waiting page's pixels, for the page view. */
  | { id: number; kind: "decode"; page: EncodedImage }
  /** Bytes handed over only to be let go: they end with this worker. */
  | { kind: "drop" };

export type EncodeReply =
  | { kind: "ready" }
  | ({ kind: "encoded"; id: number; index: number } & EncodedImage)
  | { kind: "decoded"; id: number; index: number; bitmap: ImageBitmap; width: number; height: number }
  | { kind: "failed"; id: number; index: number; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
  postMessage(message: EncodeReply, transfer?: Transferable[]): void;
};

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

function answer(id: number, index: number, encoded: EncodedImage) {
  scope.postMessage({ kind: "encoded", id, index, ...encoded }, [encoded.bytes.buffer]);
}

async function encodePage(id: number, bitmap: ImageBitmap) {
  const canvas = createCanvas(bitmap.width, bitmap.height);
  try {
    context2d(canvas).drawImage(bitmap, 0, 0);
    bitmap.close();
    answer(id, 0, await encodeStoredPage(canvas));
  } catch (failure) {
    scope.postMessage({ kind: "failed", id, index: 0, error: messageOf(failure) });
  } finally {
    bitmap.close();
    // The pixels go now rather than at the next collection.
    canvas.width = 0;
  }
}

async function encodeRegions(id: number, page: EncodedImage, rects: TaskRect[]) {
  let image;
  try {
    image = await decodeStoredPage(page);
  } catch (failure) {
    rects.forEach((_, index) => scope.postMessage({ kind: "failed", id, index, error: messageOf(failure) }));
    return;
  }
  try {
    for (const [index, rect] of rects.entries()) {
      let crop;
      try {
        crop = cropCanvas(image, rect);
        answer(id, index, await encodeCanvas(crop));
      } catch (failure) {
        scope.postMessage({ kind: "failed", id, index, error: messageOf(failure) });
      } finally {
        if (crop) crop.width = 0;
      }
    }
  } finally {
    image.bitmap.close();
  }
}

async function decode(id: number, page: EncodedImage) {
  try {
    const { bitmap, width, height } = await decodeStoredPage(page);
    scope.postMessage({ kind: "decoded", id, index: 0, bitmap, width, height }, [bitmap]);
  } catch (failure) {
    scope.postMessage({ kind: "failed", id, index: 0, error: messageOf(failure) });
  }
}

scope.onmessage = ({ data }) => {
  if (data.kind === "page") void encodePage(data.id, data.bitmap);
  else if (data.kind === "decode") void decode(data.id, data.page);
  else if (data.kind === "pixels") {
    encodeStoredPixels(data.page).then(
      (encoded) => answer(data.id, 0, encoded),
      (failure) => scope.postMessage({ kind: "failed", id: data.id, index: 0, error: messageOf(failure) }),
    );
  }
  else if (data.kind === "regions") void encodeRegions(data.id, data.page, data.rects);
};

// Told only once the script runs: nothing is handed to a worker that could not start.
scope.postMessage({ kind: "ready" });
