// Encodes crops off the page's thread: the page hands over a bitmap of the
// crop, this worker draws it and encodes it as the pipeline does.
import { context2d, createCanvas, encodeCanvas } from "./images";

export interface EncodeRequest {
  id: number;
  bitmap: ImageBitmap;
  width: number;
  height: number;
}

export type EncodeReply =
  | { id: number; bytes: Uint8Array; mime: "image/png" | "image/jpeg"; width: number; height: number }
  | { id: number; error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
  postMessage(message: EncodeReply, transfer?: Transferable[]): void;
};

scope.onmessage = async ({ data: { id, bitmap, width, height } }) => {
  try {
    const canvas = createCanvas(width, height);
    context2d(canvas).drawImage(bitmap, 0, 0);
    const encoded = await encodeCanvas(canvas);
    scope.postMessage({ id, ...encoded }, [encoded.bytes.buffer]);
  } catch (failure) {
    scope.postMessage({ id, error: failure instanceof Error ? failure.message : String(failure) });
  } finally {
    bitmap.close();
  }
};
