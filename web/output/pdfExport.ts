// The braille PDF: every cell as raised-dot circles with its print letter
// underneath, drawn through the PDF layer, which is loaded on first use.
import type { DocumentView } from "../book";
import type { ExportContext } from "./context";
import { pageSizeMm } from "./layout";
import { paginate } from "./paginator";
import { DOT_OFFSETS_MM, DOT_RADIUS_MM, HINT_FONT_MM, dotNumbers, pagePrimitives, type PageDrawContext } from "./primitives";

export type FontLoader = (path: string) => Promise<Uint8Array>;

/** The dot centres of each of the 64 patterns, from the cell origin. */
const DOTS_OF_PATTERN = Array.from({ length: 64 }, (_, mask) => dotNumbers(mask).map((d) => DOT_OFFSETS_MM[d]!));
const PATTERN_KEYS = Array.from({ length: 64 }, (_, mask) => "braille-cell-" + mask);

type PdfLayer = typeof import("./pdf/pdfGen");
let layer: Promise<PdfLayer> | null = null;

function loadLayer(): Promise<PdfLayer> {
  layer ??= import("./pdf/pdfGen");
  return layer;
}

export const PdfExporter = {
  async export(view: DocumentView, exportCtx: ExportContext, fontLoader?: FontLoader): Promise<Uint8Array> {
    const L = await loadLayer();
    if (fontLoader) {
      // Fonts come from the given loader; archives still from an earlier cache.
      let loadArchive = async (_path: string): Promise<Uint8Array> => new Uint8Array(0);
      try {
        const earlier = L.getFileCache();
        loadArchive = (path) => earlier.loadArchive(path);
      } catch {
        // no cache yet: archives read as empty
      }
      L.setFileCache({ loadFont: fontLoader, loadArchive });
    }
    const { translator } = exportCtx;
    const result = paginate(view, translator, exportCtx.modules);
    const size = pageSizeMm(view.layout.pageSize, view.layout.orientation);
    const ctx: PageDrawContext = {
      pageWidthMm: size.width,
      pageHeightMm: size.height,
      marginsMm: view.layout.margins,
      charsPerLine: result.charsPerLine,
      translator,
    };

    const gen = await L.PdfGen.create(0, false, { title: view.name, author: view.author, date: exportCtx.clock() });
    try {
      await gen.initialize();
    } catch (err) {
      console.warn("PDF initialization warning (fonts may be missing):", err);
    }
    const mm = L.PdfUnit.MM;
    const regular = new L.PdfFont(L.FONT_NAME, HINT_FONT_MM * mm);
    const bold = new L.PdfFont(L.BOLD_FONT_NAME, HINT_FONT_MM * mm);
    const r = DOT_RADIUS_MM * mm;
    const landscape = view.layout.orientation === "landscape";
    const black = L.PdfBrush.Black;

    // Each pattern's dots, around the centre of dot 1: one group per pattern.
    const dotRects = DOTS_OF_PATTERN.map((dots) => dots.map((d) => new L.PdfRect(d.x * mm - r, d.y * mm - r, 2 * r, 2 * r)));
    // Read at once by the layer, so one of each serves every cell and letter.
    const origin = { x: 0, y: 0 };
    const box = new L.PdfRect(0, 0, 0, 0);

    for (const [index, page] of result.pages.entries()) {
      const pg = gen.addPage(landscape);
      const primitives = pagePrimitives(page, index, ctx);
      // Hint letters come after the dots they sit under (they never overlap),
      // so each kind is written as one run.
      for (const p of primitives) {
        switch (p.kind) {
          case "cell":
            origin.x = p.x * mm;
            origin.y = p.y * mm;
            pg.drawEllipseGroup(null, black, PATTERN_KEYS[p.pattern]!, origin, dotRects[p.pattern]!);
            break;
          case "rect":
            pg.drawRectangle(null, new L.PdfBrush(L.PdfColor.fromRgb(...p.rgb)), new L.PdfRect(p.x * mm, p.y * mm, p.w * mm, p.h * mm));
            break;
          case "line":
            pg.drawLine(new L.PdfPen(L.PdfColor.fromRgb(...p.rgb), p.width * mm), { x: p.x1 * mm, y: p.y1 * mm }, { x: p.x2 * mm, y: p.y2 * mm });
            break;
        }
      }
      for (const p of primitives) {
        if (p.kind === "hint") {
          box.x = p.x * mm;
          box.y = p.y * mm;
          box.width = p.w * mm;
          box.height = p.h * mm;
          pg.drawString(p.text, p.bold ? bold : regular, black, null, box, L.ETextAlign.TopCenter);
        }
      }
      // Written out at once: a big book's drawing is not held until the end.
      await pg.flush();
    }
    return gen.save();
  },
};
