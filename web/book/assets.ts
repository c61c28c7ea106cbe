// Image MIME helpers, content ids of image bytes and blob/URL helpers.

const SUPPORTED_MIMES = new Set(["image/png", "image/jpeg", "image/webp"]);

export function imageExtensionForMime(mime: string): "png" | "jpg" | "webp" {
  if (mime === "image/png") return "png";
  if (mime === "image/jpeg") return "jpg";
  return "webp";
}

export function isSupportedImageMime(mime: string): boolean {
  return SUPPORTED_MIMES.has(mime);
}

export function imageMimeFromFileName(fileName: string): string | null {
  const dot = fileName.lastIndexOf(".");
  const ext = (dot < 0 ? fileName : fileName.slice(dot + 1)).toLowerCase();
  switch (ext) {
    case "png":
      return "image/png";
    case "jpg":
    case "jpeg":
      return "image/jpeg";
    case "webp":
      return "image/webp";
    default:
      return null;
  }
}

const FNV_PRIME = 16777619;

/** Two FNV-1a lanes (the second reads byte (i * 7) mod n at step i) plus the length. */
export function assetContentId(bytes: Uint8Array): string {
  const n = bytes.length;
  let a = 0xcbf29ce4 | 0;
  let b = 0x84222325 | 0;
  // The second lane's index runs in stride-7 segments that wrap around the end;
  // walking it segment by segment keeps the inner loop free of modulo and branches.
  let i = 0;
  let start = 0;
  while (i < n) {
    let j = start;
    const end = i + Math.min(Math.ceil((n - start) / 7), n - i);
    for (; i < end; i++, j += 7) {
      a = Math.imul(a ^ bytes[i]!, FNV_PRIME);
      b = Math.imul(b ^ bytes[j]!, FNV_PRIME);
    }
    start = j - n;
  }
  const hex = (x: number) => (x >>> 0).toString(16).padStart(8, "0");
  return hex(a) + hex(b) + n.toString(16);
}

/** Forgiving Base64: white space ignored, trailing "=" optional; throws on anything else. */
export function base64ToBytes(text: string): Uint8Array {
  const clean = text.replace(/[\t\n\f\r ]+/g, "");
  let body = clean;
  if (body.length % 4 === 0 && body.endsWith("=")) body = body.replace(/==?$/, "");
  if (body.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(body)) throw new Error("Invalid Base64 text");
  const binary = atob(body);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

export async function readBlobBytes(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

export function createAssetUrl(blob: Blob): string {
  if (typeof URL === "undefined" || typeof URL.createObjectURL !== "function") return "";
  try {
    return URL.createObjectURL(blob);
  } catch {
    return "";
  }
}

export function revokeAssetUrl(url: string): void {
  if (!url || typeof URL === "undefined" || typeof URL.revokeObjectURL !== "function") return;
  URL.revokeObjectURL(url);
}
