import { describe, expect, it } from "vitest";
import { drawnRange, pageAspect, pageStep, pagesGeometry, pageTop, scrollToReveal, slotCount, visibleRange } from "./pagesGeometry";
import { displayBox, fileNameOf, fitFactor, stageLayout, zoomIn, zoomOut } from "./sourceGeometry";

const A4_LANDSCAPE = 210 / 297;

describe("pages panel geometry", () => {
  it("sizes pages by the list width and the page's aspect", () => {
    const g = pagesGeometry(316, A4_LANDSCAPE, 3);
    expect(g).toEqual({ pageWidth: 270, pageHeight: 191, pitch: 203, canvasHeight: 8 + 3 * 203 - 12 + 8 });
    expect(pageTop(2, g.pitch)).toBe(8 + 2 * 203);
    // A very narrow list still draws pages 24 px wide; no pages, no gap to take back.
    expect(pagesGeometry(20, A4_LANDSCAPE, 0)).toMatchObject({ pageWidth: 24, canvasHeight: 16 });
    expect(pageAspect(null)).toBeCloseTo(Math.SQRT2);
  });

  it("draws only the pages near the view, two beyond each end", () => {
    // Pitch 203: a 600 px list scrolled to 2000 shows pages 9 (down to 2026) to 12 (from 2444).
    expect(visibleRange(2000, 600, 203, 500)).toEqual({ first: 9, last: 12 });
    expect(drawnRange(2000, 600, 203, 500)).toEqual({ first: 7, last: 14 });
    // The view's top in the gap below page 9; its bottom on page 13's top edge (2647), then a pixel past it.
    expect(visibleRange(2030, 600, 203, 500)).toEqual({ first: 10, last: 12 });
    expect(visibleRange(2047, 600, 203, 500)).toEqual({ first: 10, last: 12 });
    expect(visibleRange(2048, 600, 203, 500)).toEqual({ first: 10, last: 13 });
    // At the ends the window keeps its size, reaching further the other way.
    expect(drawnRange(0, 600, 203, 500)).toEqual({ first: 0, last: 7 });
    expect(drawnRange(101_000, 600, 203, 500)).toEqual({ first: 492, last: 499 });
    expect(drawnRange(0, 600, 203, 2)).toEqual({ first: 0, last: 1 });
    expect(drawnRange(0, 600, 203, 0)).toBeNull();
    expect(visibleRange(0, 0, 203, 5)).toEqual({ first: 0, last: 0 });
  });

  it("keeps as many pages drawn at every scroll position, so a page coming in takes the slot of one leaving", () => {
    for (const [height, pitch] of [[600, 203], [613, 229], [180, 203], [900, 60]]) {
      const size = slotCount(height, pitch);
      for (let top = 0; top < 300 * pitch; top += 37) {
        const drawn = drawnRange(top, height, pitch, 300)!;
        const visible = visibleRange(top, height, pitch, 300)!;
        expect(drawn.last - drawn.first + 1).toBe(size);
        // Two beyond each end, except against the ends of the book.
        expect(visible.first - drawn.first).toBeGreaterThanOrEqual(Math.min(2, visible.first));
        expect(drawn.last - visible.last).toBeGreaterThanOrEqual(Math.min(2, 299 - visible.last));
      }
    }
  });

  it("scrolls a page into the middle only when it is not wholly visible", () => {
    const g = pagesGeometry(316, A4_LANDSCAPE, 50);
    // Page 1 spans 211..402: visible in a 600 px list at the top.
    expect(scrollToReveal(1, g, 0, 600)).toBeNull();
    // Page 10 spans 2038..2229: centred, (600 - 191) / 2 above it.
    expect(scrollToReveal(10, g, 0, 600)).toBe(2038 - (600 - 191) / 2);
    expect(scrollToReveal(0, g, 1000, 600)).toBe(0);
    // PageDown on a list that shows 2.5 slots moves two pages; a tiny list moves one.
    expect(pageStep(2.5 * 203, 203)).toBe(2);
    expect(pageStep(100, 203)).toBe(1);
  });
});

describe("source panel geometry", () => {
  it("fits the turned image without enlarging it", () => {
    expect(displayBox({ width: 1000, height: 500 }, 90)).toEqual({ width: 500, height: 1000 });
    expect(displayBox({ width: 1000, height: 500 }, 180)).toEqual({ width: 1000, height: 500 });
    expect(stageLayout({ width: 1000, height: 500 }, 90, { width: 516, height: 1016 }, "fit")).toEqual({
      factor: 1,
      stage: { width: 500, height: 1000 },
      image: { width: 1000, height: 500 },
    });
    expect(fitFactor({ width: 1000, height: 500 }, { width: 216, height: 1016 })).toBe(0.2);
    expect(fitFactor({ width: 0, height: 500 }, { width: 216, height: 1016 })).toBe(1);
    expect(fitFactor({ width: 100, height: 50 }, { width: 0, height: 0 })).toBe(1);
    expect(stageLayout({ width: 3, height: 1 }, 0, { width: 0, height: 0 }, 1.5).stage).toEqual({ width: 5, height: 2 });
  });

  it.each([
    [0.6, 0.75, 0.5],
    [0.25, 0.5, null],
    [4, null, 3],
    [1, 1.5, 0.75],
    [1.0005, 1.5, 0.75],
  ])("zooming from %s goes in to %s and out to %s", (from, into, out) => {
    expect(zoomIn(from)).toBe(into);
    expect(zoomOut(from)).toBe(out);
  });

  it("names a file by the last part of its path", () => {
    expect(fileNameOf("C:\\scans\\page 1.jpg")).toBe("page 1.jpg");
    expect(fileNameOf("/home/a/b.png")).toBe("b.png");
    expect(fileNameOf("c.webp")).toBe("c.webp");
  });
});
