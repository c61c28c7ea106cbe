// Lossless PNG of a canvas's pixels. The web view's own encoder writes every
// image as 8-bit RGBA: a grey scanned crop takes it half again as long as
// here and comes out a third larger. This one keeps exactly the pixels given
// (straight alpha, as a canvas hands them out) in the fewest channels that
// hold them all: grey, grey and alpha, RGB or RGBA. The web view's own zlib
// compresses; one in script would be compiled anew by every worker.

export interface Pixels {
  /** RGBA, four bytes a pixel, rows top to bottom without padding. */
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

const COLOUR_GREY = 0;
const COLOUR_RGB = 2;
const COLOUR_GREY_ALPHA = 4;
const COLOUR_RGBA = 6;
const FILTER_PAETH = 4;

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

function crc32(bytes: Uint8Array, start: number, end: number): number {
  let c = -1;
  for (let i = start; i < end; i++) c = CRC_TABLE[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

/** Which channels the pixels need. */
function colourTypeOf(data: Pixels["data"]): number {
  let grey = true;
  let opaque = true;
  for (let i = 0; i < data.length; i += 4) {
    if (grey && (data[i] !== data[i + 1] || data[i] !== data[i + 2])) {
      grey = false;
      if (!opaque) break;
    }
    if (opaque && data[i + 3] !== 255) {
      opaque = false;
      if (!grey) break;
    }
  }
  if (grey) return opaque ? COLOUR_GREY : COLOUR_GREY_ALPHA;
  return opaque ? COLOUR_RGB : COLOUR_RGBA;
}

const CHANNELS: Record<number, number> = { [COLOUR_GREY]: 1, [COLOUR_GREY_ALPHA]: 2, [COLOUR_RGB]: 3, [COLOUR_RGBA]: 4 };

/** One row's pixels in the chosen channels. */
function packRow(data: Pixels["data"], from: number, width: number, colourType: number, row: Uint8Array): void {
  if (colourType === COLOUR_RGBA) {
    row.set(data.subarray(from, from + width * 4));
    return;
  }
  const end = from + width * 4;
  let o = 0;
  if (colourType === COLOUR_GREY) {
    for (let i = from; i < end; i += 4) row[o++] = data[i]!;
  } else if (colourType === COLOUR_GREY_ALPHA) {
    for (let i = from; i < end; i += 4) {
      row[o++] = data[i]!;
      row[o++] = data[i + 3]!;
    }
  } else {
    for (let i = from; i < end; i += 4) {
      row[o++] = data[i]!;
      row[o++] = data[i + 1]!;
      row[o++] = data[i + 2]!;
    }
  }
}

/**
 * Every row filtered by the Paeth predictor, which suits scans and drawn pages
 * alike; on the first row it is the left neighbour alone.
 */
function filteredRows({ data, width, height }: Pixels, colourType: number): Uint8Array {
  const bpp = CHANNELS[colourType]!;
  const rowBytes = width * bpp;
  const out = new Uint8Array((rowBytes + 1) * height);
  let prev = new Uint8Array(rowBytes);
  let cur = new Uint8Array(rowBytes);
  for (let y = 0; y < height; y++) {
    packRow(data, y * width * 4, width, colourType, cur);
    const o = y * (rowBytes + 1) + 1;
    out[o - 1] = FILTER_PAETH;
    for (let i = 0; i < bpp; i++) out[o + i] = (cur[i]! - prev[i]!) & 0xff;
    for (let i = bpp; i < rowBytes; i++) {
      const a = cur[i - bpp]!;
      const b = prev[i]!;
      const c = prev[i - bpp]!;
      const pa = Math.abs(b - c);
      const pb = Math.abs(a - c);
      const pc = Math.abs(a + b - c - c);
      const predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      out[o + i] = (cur[i]! - predicted) & 0xff;
    }
    [prev, cur] = [cur, prev];
  }
  return out;
}

function chunk(type: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, body.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(body, 8);
  view.setUint32(8 + body.length, crc32(out, 4, 8 + body.length));
  return out;
}

const SIGNATURE = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

async function zlib(data: Uint8Array): Promise<Uint8Array> {
  // Streamed from the bytes themselves: a blob would be copied to the web
  // view's network process and held there until collected.
  const source = new ReadableStream<BufferSource>({
    start(controller) {
      controller.enqueue(data as Uint8Array<ArrayBuffer>);
      controller.close();
    },
  });
  const stream = source.pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export async function encodePng(pixels: Pixels): Promise<Uint8Array> {
  const { width, height } = pixels;
  const colourType = colourTypeOf(pixels.data);
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = 8; // bits a channel
  header[9] = colourType;
  const parts = [
    SIGNATURE,
    chunk("IHDR", header),
    // The canvas's colours are sRGB; rendering intent: perceptual.
    chunk("sRGB", new Uint8Array([0])),
    chunk("IDAT", await zlib(filteredRows(pixels, colourType))),
    chunk("IEND", new Uint8Array(0)),
  ];
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
