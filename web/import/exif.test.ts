import { describe, expect, it } from "vitest";
import { jpegOrientation } from "./exif";

// A JPEG head: SOI, an optional APP0, an APP1 "Exif" segment with one IFD entry, then SOS.
function jpeg({ orientation = 6, little = false, type = 3, app0 = true, cut = 0 } = {}): Uint8Array {
  const u16 = (v: number) => (little ? [v & 255, v >> 8] : [v >> 8, v & 255]);
  const u32 = (v: number) => (little ? [v & 255, (v >> 8) & 255, 0, 0] : [0, 0, (v >> 8) & 255, v & 255]);
  const tiff = [
    ...(little ? [0x49, 0x49] : [0x4d, 0x4d]),
    ...u16(42),
    ...u32(8),
    ...u16(2),
    ...u16(0x010f), ...u16(2), ...u32(4), ...u32(0), // a maker tag before the orientation
    ...u16(0x0112), ...u16(type), ...u32(1), ...u16(orientation), 0, 0,
    ...u32(0),
  ];
  const exif = [0x45, 0x78, 0x69, 0x66, 0, 0, ...tiff];
  const app1 = [0xff, 0xe1, (exif.length + 2) >> 8, (exif.length + 2) & 255, ...exif];
  const head = [0xff, 0xd8, ...(app0 ? [0xff, 0xe0, 0, 4, 0, 0] : []), ...app1, 0xff, 0xda, 0, 2];
  return new Uint8Array(head.slice(0, head.length - cut));
}

describe("jpegOrientation", () => {
  it.each<[string, Uint8Array, number]>([
    ["big-endian orientation 6", jpeg(), 6],
    ["little-endian orientation 8", jpeg({ orientation: 8, little: true }), 8],
    ["EXIF right after SOI", jpeg({ orientation: 3, app0: false }), 3],
    ["orientation 1", jpeg({ orientation: 1 }), 1],
    ["a value out of range", jpeg({ orientation: 9 }), 1],
    ["a tag of the wrong type", jpeg({ type: 4 }), 1],
    ["a truncated segment", jpeg({ cut: 20 }), 1],
    ["a PNG", new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), 1],
    ["nothing", new Uint8Array(), 1],
  ])("%s", (_name, bytes, expected) => {
    expect(jpegOrientation(bytes)).toBe(expected);
  });
});
