// A document's source image before it is stored: large images are scaled down
// and re-encoded so books stay small; small images in a web format are kept
// byte for byte, unless their bytes would look turned (EXIF orientation).
import { isSupportedImageMime } from "../book";
import { boundedSize, canvasToBlob, context2d, createCanvas, loadPicture } from "./images";
import { jpegOrientation } from "./exif";

/** Longest side of a stored image, in pixels. */
const SOURCE_MAX_SIDE = 2000;
/** Largest given image stored unchanged, in bytes. */
const SOURCE_KEEP_MAX_BYTES = 600 * 1024;
/** Largest re-encoded image (width × height) that stays PNG. */
const SOURCE_PNG_MAX_PIXELS = 1_000_000;
const SOURCE_JPEG_QUALITY = 0.85;

export interface NormalisedImage {
  bytes: Uint8Array;
  mime: string;
  width: number;
  height: number;
}

export async function normaliseSourceImage(bytes: Uint8Array, mime: string | null): Promise<NormalisedImage> {
  // The decoder turns the pixels upright, so a re-encoded image looks as shown.
  const picture = await loadPicture(bytes, mime);
  try {
    const { width, height } = picture;
    if (width === 0 || height === 0) throw new Error("Image has no size");
    const size = boundedSize(width, height, SOURCE_MAX_SIDE);
    const keep =
      size.width === width &&
      mime !== null &&
      isSupportedImageMime(mime) &&
      bytes.length <= SOURCE_KEEP_MAX_BYTES &&
      jpegOrientation(bytes) === 1;
    if (keep) return { bytes, mime, width, height };

    const canvas = createCanvas(size.width, size.height);
    const context = context2d(canvas);
    // Transparency is flattened onto white.
    context.fillStyle = "#fff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(picture.source, 0, 0, canvas.width, canvas.height);
    const png = mime === "image/png" && canvas.width * canvas.height <= SOURCE_PNG_MAX_PIXELS;
    const blob = png
      ? await canvasToBlob(canvas, "image/png")
      : await canvasToBlob(canvas, "image/jpeg", SOURCE_JPEG_QUALITY);
    return {
      bytes: new Uint8Array(await blob.arrayBuffer()),
      mime: png ? "image/png" : "image/jpeg",
      width: canvas.width,
      height: canvas.height,
    };
  } finally {
    picture.dispose();
  }
}
