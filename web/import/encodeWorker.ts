// Crops and encodes off the page's thread. A page's bitmap is lent here, cut
// into its regions and sent straight back; the regions are then encoded here
// too, so their pixels never travel between threads.
import type { TaskRect } from "./geometry";
import { cropCanvas, encodeCanvas, type AnyCanvas, type EncodedImage } from "./images";

export interface EncodeRequest {
  id: number;
  page: ImageBitmap;
  rects: TaskRect[];
}

export type EncodeReply =
  | { kind: "ready" }
  /** The page back once cut, or with the error that stopped the cutting. */
  | { id: number; kind: "page"; page: ImageBitmap; error?: string }
  | ({ id: number; kind: "region"; index: number } & EncodedImage)
  | { id: number; kind: "region"; index: number; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
  postMessage(message: EncodeReply, transfer?: Transferable[]): void;
};

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

async function encodeRegions({ id, page, rects }: EncodeRequest) {
  let crops: AnyCanvas[];
  try {
    const image = { bitmap: page, width: page.width, height: page.height };
    crops = rects.map((rect) => cropCanvas(image, rect));
  } catch (failure) {
    scope.postMessage({ id, kind: "page", page, error: messageOf(failure) }, [page]);
    return;
  }
  // The page goes back at once: it is still the page's, shown and kept should a later step fail.
  scope.postMessage({ id, kind: "page", page }, [page]);
  for (const [index, crop] of crops.entries()) {
    try {
      const encoded = await encodeCanvas(crop);
      scope.postMessage({ id, kind: "region", index, ...encoded }, [encoded.bytes.buffer]);
    } catch (failure) {
      scope.postMessage({ id, kind: "region", index, error: messageOf(failure) });
    } finally {
      // The pixels go now rather than at the next collection.
      crop.width = 0;
    }
  }
}

scope.onmessage = ({ data }) => void encodeRegions(data);

// Told only once the script runs: no bitmap is lent to a worker that could not start.
scope.postMessage({ kind: "ready" });
