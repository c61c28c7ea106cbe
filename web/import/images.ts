// The image pipeline of the import: decoding into bitmaps of bounded size,
// quarter turns, thumbnails, crops and encoding. Every operation that replaces
// a bitmap releases the old one itself; nothing here keeps state.
import type { ImageBytes } from "../host";
import { roundHalfUp, type TaskRect } from "./geometry";
import { encodePng } from "./png";

export interface DecodedImage {
  /** Decoded pixels held by the web view: release it (`releaseImage`) when it goes. */
  bitmap: ImageBitmap;
  width: number;
  height: number;
}

/** A page's pixels as a canvas hands them out: RGBA, row by row. */
export interface PagePixels {
  pixels: Uint8ClampedArray;
  width: number;
  height: number;
}

export interface EncodedImage extends ImageBytes {
  mime: "image/png" | "image/jpeg";
  width: number;
  height: number;
}

export type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;

/** Longest side in pixels of every imported page. */
export const MAX_IMAGE_SIDE = 3000;
/** Longest side in pixels of a page thumbnail. */
const THUMB_SIDE = 240;
const THUMB_QUALITY = 0.7;
/** JPEG quality of encoded crops and pages. */
export const JPEG_QUALITY = 0.85;
/** Largest width × height encoded as PNG. */
const PNG_PIXEL_LIMIT = 1_200_000;
/**
 * A larger page waiting in the import stays PNG up to this many bytes a pixel:
 * a page of printed text takes about 0.1, a scan or a photograph several times more.
 */
const STORED_PNG_BYTES_PER_PIXEL = 0.25;

const NOT_READABLE = "Not a readable image";
const NOT_ENCODED = "Could not encode image";
const NO_CANVAS = "Canvas not available";

/**
 * Smallest pixel memory of a canvas made for a page. This web view's
 * allocators keep freed blocks below 32 MB for reuse, so a page-sized canvas
 * left a page's worth of memory behind in every thread that drew one; a
 * canvas this large is mapped afresh and given back whole when it goes.
 */
const ROOMY_CANVAS_BYTES = 32 * 1024 * 1024 + 4096;

/**
 * A canvas to draw a page of `width` × `height` into, at its top left: taller
 * than the page where the page takes less than ROOMY_CANVAS_BYTES. The rows
 * below the page stay untouched.
 */
export function roomyCanvas(width: number, height: number): AnyCanvas {
  return createCanvas(width, Math.max(height, Math.ceil(ROOMY_CANVAS_BYTES / 4 / width)));
}

/** A canvas of that size in pixels; off screen where the web view has that. */
export function createCanvas(width: number, height: number): AnyCanvas {
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export function context2d(canvas: AnyCanvas): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D {
  const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!context) throw new Error(NO_CANVAS);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  return context;
}

/** Frees the pixels at once instead of at the next collection; a failure changes nothing. */
function releaseBitmap(bitmap: ImageBitmap): void {
  try {
    bitmap.close();
  } catch {
    // already gone
  }
}

export function releaseImage(image: DecodedImage): void {
  releaseBitmap(image.bitmap);
}

/** A decoded picture to draw from, with its size; `dispose` lets its pixels go. */
export interface LoadedPicture {
  source: HTMLImageElement | ImageBitmap;
  width: number;
  height: number;
  dispose(): void;
}

/**
 * Decodes with the web view's own decoder, which turns a JPEG upright by its
 * EXIF orientation. An image element decodes when first drawn, straight into
 * the canvas at the size drawn, which costs a fraction of an image bitmap made
 * from the bytes; without a document (a worker) the bitmap is the way.
 */
export async function loadPicture(bytes: Uint8Array, mime: string | null): Promise<LoadedPicture> {
  const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: mime ?? "" });
  if (typeof Image === "undefined") {
    let bitmap: ImageBitmap;
    try {
      bitmap = await createImageBitmap(blob);
    } catch {
      throw new Error(NOT_READABLE);
    }
    return { source: bitmap, width: bitmap.width, height: bitmap.height, dispose: () => releaseBitmap(bitmap) };
  }
  const url = URL.createObjectURL(blob);
  const image = new Image();
  try {
    // Loaded, not yet decoded: the first draw decodes, straight into its canvas.
    await new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = reject;
      image.src = url;
    });
  } catch {
    throw new Error(NOT_READABLE);
  } finally {
    URL.revokeObjectURL(url);
  }
  return {
    source: image,
    width: image.naturalWidth,
    height: image.naturalHeight,
    dispose: () => image.removeAttribute("src"),
  };
}

/**
 * Decoded straight into a bitmap of at most MAX_IMAGE_SIDE on the longest side,
 * resampled as it is drawn: no full-size copy is made on the way.
 */
export async function decodeImage(bytes: Uint8Array, mime: string | null): Promise<DecodedImage> {
  const picture = await loadPicture(bytes, mime);
  try {
    if (picture.width === 0 || picture.height === 0) throw new Error(NOT_READABLE);
    // The pixels are decoded here: bytes that turn out broken are unreadable too.
    return await boundedBitmap(picture.source, picture.width, picture.height).catch(() => {
      throw new Error(NOT_READABLE);
    });
  } finally {
    picture.dispose();
  }
}

/** The size scaled down to at most `side` on the longest side; never below one pixel. */
export function boundedSize(width: number, height: number, side: number): { width: number; height: number } {
  const scale = Math.min(1, side / Math.max(width, height));
  if (scale === 1) return { width, height };
  return { width: Math.max(1, roundHalfUp(width * scale)), height: Math.max(1, roundHalfUp(height * scale)) };
}

/**
 * A new bitmap of the picture or bitmap, at most MAX_IMAGE_SIDE on the longest
 * side, resampled as a canvas's high-quality drawing does (the same pixels).
 * Made in one step: a canvas drawn and turned into a bitmap would hold its
 * pixels twice, since this web view copies a canvas's pixels into the bitmap
 * it hands over.
 */
async function boundedBitmap(source: HTMLImageElement | ImageBitmap, width: number, height: number): Promise<DecodedImage> {
  const size = boundedSize(width, height, MAX_IMAGE_SIDE);
  const bitmap = await createImageBitmap(source, { resizeWidth: size.width, resizeHeight: size.height, resizeQuality: "high" });
  return { bitmap, ...size };
}

/**
 * At most MAX_IMAGE_SIDE on the longest side; an image within it is answered as
 * it is. Takes the image over: its bitmap is released once resampled, or when
 * the resampling fails.
 */
export async function downscaleImage(image: DecodedImage): Promise<DecodedImage> {
  const { width, height } = boundedSize(image.width, image.height, MAX_IMAGE_SIDE);
  if (width === image.width && height === image.height) return image;
  try {
    return await boundedBitmap(image.bitmap, image.width, image.height);
  } finally {
    releaseImage(image);
  }
}

export async function canvasBitmap(canvas: AnyCanvas): Promise<ImageBitmap> {
  return "transferToImageBitmap" in canvas ? canvas.transferToImageBitmap() : createImageBitmap(canvas);
}

/** A rendered page's pixels as a bounded bitmap. */
export async function bitmapFromCanvas(canvas: AnyCanvas): Promise<DecodedImage> {
  const { width, height } = canvas;
  if (Math.max(width, height) <= MAX_IMAGE_SIDE) {
    return { bitmap: await canvasBitmap(canvas), width, height };
  }
  // Drawn scaled: a bitmap made from a canvas would first copy it at full size.
  const size = boundedSize(width, height, MAX_IMAGE_SIDE);
  const bounded = createCanvas(size.width, size.height);
  context2d(bounded).drawImage(canvas, 0, 0, size.width, size.height);
  return { bitmap: await canvasBitmap(bounded), ...size };
}

/**
 * A new image turned by +90 (clockwise) or −90 degrees; the source bitmap is
 * released. When the turn fails the source stays as it was, still usable.
 */
export async function rotateImageQuarter(image: DecodedImage, degrees: 90 | -90): Promise<DecodedImage> {
  const canvas = createCanvas(image.height, image.width);
  const context = context2d(canvas);
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate((degrees * Math.PI) / 180);
  context.drawImage(image.bitmap, -image.width / 2, -image.height / 2);
  const bitmap = await canvasBitmap(canvas);
  releaseImage(image);
  return { bitmap, width: canvas.width, height: canvas.height };
}

/** Object URL of a small JPEG of the page; whoever keeps it revokes it. */
export async function makeThumbnail(image: DecodedImage): Promise<string> {
  return URL.createObjectURL(await thumbnailBlob(image.bitmap, image.width, image.height));
}

/** A small JPEG of the page of `width` × `height` at the top left of `source`, at most THUMB_SIDE on its longest side. */
export async function thumbnailBlob(source: ImageBitmap | AnyCanvas, width: number, height: number): Promise<Blob> {
  const scale = Math.min(1, THUMB_SIDE / Math.max(width, height));
  const canvas = createCanvas(Math.max(1, roundHalfUp(width * scale)), Math.max(1, roundHalfUp(height * scale)));
  try {
    context2d(canvas).drawImage(source, 0, 0, width, height, 0, 0, canvas.width, canvas.height);
    return await canvasToBlob(canvas, "image/jpeg", THUMB_QUALITY);
  } finally {
    canvas.width = 0;
  }
}

/** The rectangle at full resolution; parts beyond the page stay transparent. */
export function cropImage(image: DecodedImage, rect: TaskRect): Promise<EncodedImage> {
  return encodeCanvas(cropCanvas(image, rect));
}

/** A canvas of the rectangle's size holding that region of the page, unscaled. */
export function cropCanvas(image: DecodedImage, rect: TaskRect): AnyCanvas {
  const [x, y, width, height] = rect;
  const canvas = createCanvas(width, height);
  const context = context2d(canvas);
  // The web view draws nothing for a source region reaching past the bitmap,
  // so only the part that lies on the page is drawn, unscaled.
  const left = Math.max(0, x);
  const top = Math.max(0, y);
  const right = Math.min(image.width, x + width);
  const bottom = Math.min(image.height, y + height);
  if (right > left && bottom > top) {
    context.drawImage(image.bitmap, left, top, right - left, bottom - top, left - x, top - y, right - left, bottom - top);
  }
  return canvas;
}

export function encodeWholeImage(image: DecodedImage): Promise<EncodedImage> {
  return encodeBitmap(image.bitmap);
}

/** The bitmap as it is, encoded as `encodeCanvas` does. */
function encodeBitmap(bitmap: ImageBitmap): Promise<EncodedImage> {
  const canvas = createCanvas(bitmap.width, bitmap.height);
  context2d(canvas).drawImage(bitmap, 0, 0);
  return encodeCanvas(canvas);
}

/** Lossless PNG up to PNG_PIXEL_LIMIT pixels, JPEG above; the canvas has a 2D context. */
export async function encodeCanvas(canvas: AnyCanvas): Promise<EncodedImage> {
  const { width, height } = canvas;
  if (width * height <= PNG_PIXEL_LIMIT) return { bytes: await canvasPng(canvas), mime: "image/png", width, height };
  const blob = await canvasToBlob(canvas, "image/jpeg", JPEG_QUALITY);
  return { bytes: new Uint8Array(await blob.arrayBuffer()), mime: "image/jpeg", width, height };
}

/**
 * How a page waits in the import: lossless PNG while that stays small (a
 * printed page's text, whose crops then keep its very pixels), else as the
 * whole-page encoding makes it (a photograph or a scan becomes a JPEG).
 */
export async function encodeStoredPage(canvas: AnyCanvas): Promise<EncodedImage> {
  const { width, height } = canvas;
  const png = await canvasPng(canvas);
  if (width * height <= PNG_PIXEL_LIMIT || png.length <= width * height * STORED_PNG_BYTES_PER_PIXEL) {
    return { bytes: png, mime: "image/png", width, height };
  }
  return encodeCanvas(canvas);
}

/** `encodeStoredPage` of a page's pixels; a canvas is made only for a JPEG. */
export async function encodeStoredPixels({ pixels, width, height }: PagePixels): Promise<EncodedImage> {
  const png = await encodePng({ data: pixels, width, height });
  if (width * height <= PNG_PIXEL_LIMIT || png.length <= width * height * STORED_PNG_BYTES_PER_PIXEL) {
    return { bytes: png, mime: "image/png", width, height };
  }
  const canvas = createCanvas(width, height);
  try {
    context2d(canvas).putImageData(new ImageData(pixels as Uint8ClampedArray<ArrayBuffer>, width, height), 0, 0);
    return await encodeCanvas(canvas);
  } finally {
    canvas.width = 0;
  }
}

/** Whether a stored page already is what `encodeWholeImage` makes of its pixels. */
export function isWholeImageForm(image: EncodedImage): boolean {
  return image.mime === (image.width * image.height <= PNG_PIXEL_LIMIT ? "image/png" : "image/jpeg");
}

/** A stored page's pixels in a bitmap, as they are: a stored page is within bounds already. */
export async function decodeStoredPage(image: EncodedImage): Promise<DecodedImage> {
  const picture = await loadPicture(image.bytes, image.mime);
  if ("close" in picture.source) return { bitmap: picture.source, width: picture.width, height: picture.height };
  try {
    const bitmap = await createImageBitmap(picture.source).catch(() => {
      throw new Error(NOT_READABLE);
    });
    return { bitmap, width: picture.width, height: picture.height };
  } finally {
    picture.dispose();
  }
}

/** The canvas's pixels as they are, through our own encoder (see png.ts). */
function canvasPng(canvas: AnyCanvas): Promise<Uint8Array> {
  let pixels: ImageData;
  try {
    pixels = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height);
  } catch {
    // A canvas too large for the web view fails here.
    throw new Error(NOT_ENCODED);
  }
  return encodePng(pixels);
}

export async function canvasToBlob(canvas: AnyCanvas, type: string, quality?: number): Promise<Blob> {
  let blob: Blob | null = null;
  try {
    blob =
      "convertToBlob" in canvas
        ? await canvas.convertToBlob({ type, quality })
        : await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality));
  } catch {
    // A canvas too large for the web view fails here instead of yielding nothing.
  }
  if (!blob) throw new Error(NOT_ENCODED);
  return blob;
}
