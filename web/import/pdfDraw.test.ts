import { describe, expect, it } from "vitest";
import { keptPageSize, PageSizeError } from "./pdfDraw";

describe("PDF page size", () => {
  it("a page is drawn at the size it is kept at, at most 3000 pixels on its longest side", () => {
    const cases: [number, number, [number, number, boolean]][] = [
      // A4 at 200 dpi fits: drawn as it is.
      [1652.8, 2338.9, [1653, 2339, true]],
      // 14400 × 2350 pt at 200 dpi, 14400 pt square, and 10⁹ pt square.
      [40000, 6527.8, [3000, 490, false]],
      [40000, 40000, [3000, 3000, false]],
      [2.78e9, 2.78e9, [3000, 3000, false]],
      // A sliver keeps one pixel.
      [5e9, 0.5, [3000, 1, false]],
    ];
    for (const [width, height, [w, h, whole]] of cases) {
      const kept = keptPageSize(width, height, 3000);
      expect([kept.width, kept.height, kept.factor === 1], `${width} × ${height}`).toEqual([w, h, whole]);
      expect(width * kept.factor).toBeLessThanOrEqual(kept.width);
      expect(height * kept.factor).toBeLessThanOrEqual(kept.height);
    }
  });

  it("a page without a size that can be drawn is refused", () => {
    for (const [width, height] of [[0, 842], [595, -1], [Number.NaN, 842], [Number.POSITIVE_INFINITY, 842]]) {
      expect(() => keptPageSize(width, height, 3000)).toThrow(PageSizeError);
    }
  });
});
