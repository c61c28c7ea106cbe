import { zlibSync } from "fflate";
import { describe, expect, it } from "vitest";
import { zlib } from "./deflate";

// Deterministic bytes: a PRNG, so a failure repeats.
function noise(length: number, seed: number, alphabet = 256): Uint8Array {
  const out = new Uint8Array(length);
  let x = seed;
  for (let i = 0; i < length; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    out[i] = (x >>> 16) % alphabet;
  }
  return out;
}

/** Page-like operators: runs of placements with a few hundred distinct moves. */
function operators(count: number, seed: number): Uint8Array {
  const r = noise(count, seed);
  let text = "q 1 0 0 1 56.693 538.583 cm /S3 Do";
  for (let i = 0; i < count; i++) text += r[i]! < 200 ? ` 1 0 0 1 ${17.008 * (1 + (r[i]! % 3))} ${r[i]! % 7 ? 0 : -28.346} cm /S${r[i]! % 40} Do` : ` Q\nq BT 0 0 0 rg /F1 7.087 Tf ${r[i]} 3.5 Td <00${(r[i]! % 90).toString(16).padStart(2, "0")}> Tj ET Q\nq`;
  return new TextEncoder().encode(text + " Q");
}

describe("zlib", () => {
  it.each([
    ["nothing", new Uint8Array(0)],
    ["one byte", new Uint8Array([7])],
    ["three bytes", new Uint8Array([1, 2, 3])],
    ["noise, stored", noise(70_000, 1)],
    ["a small alphabet, long", noise(200_000, 2, 4)],
    ["zeros, the longest matches", new Uint8Array(100_000)],
    ["page operators", operators(3000, 3)],
    ["page operators past the window and the block limit", operators(40_000, 4)],
  ])("gives fflate's bytes for %s", (_, bytes) => {
    const ours = zlib(bytes);
    expect(Buffer.from(ours).equals(Buffer.from(zlibSync(bytes, { level: 6 })))).toBe(true);
  });

  it("keeps giving the same bytes when its buffers are reused by other sizes", () => {
    const inputs = [operators(40_000, 5), operators(50, 6), noise(9000, 7, 3), operators(40_000, 5)];
    for (const bytes of inputs) expect(Buffer.from(zlib(bytes)).equals(Buffer.from(zlibSync(bytes, { level: 6 })))).toBe(true);
  });
});
