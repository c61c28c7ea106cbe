// The braille PDF: every cell as raised-dot circles with its print letter
// underneath, drawn through the PDF layer, which is loaded on first use.
import type { DocumentView } from "../book";
import type { ExportContext } from "./context";
import { pageSizeMm } from "./layout";
import { paginate } from "./paginator";
import { DOT_OFFSETS_MM, DOT_RADIUS_MM, HINT_FONT_MM, dotNumbers, pagePrimitives, type PageDrawContext } from "./primitives";

export type FontLoader = (path: string) => Promise<Uint8Array>;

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

    result.pages.forEach((page, index) => {
      const pg = gen.addPage(landscape);
      for (const p of pagePrimitives(page, index, ctx)) {
        switch (p.kind) {
          case "cell":
            for (const d of dotNumbers(p.pattern)) {
              const cx = (p.x + DOT_OFFSETS_MM[d].x) * mm;
              const cy = (p.y + DOT_OFFSETS_MM[d].y) * mm;
              pg.drawEllipse(null, black, new L.PdfRect(cx - r, cy - r, 2 * r, 2 * r));
            }
            break;
          case "hint":
            pg.drawString(p.text, p.bold ? bold : regular, black, null, new L.PdfRect(p.x * mm, p.y * mm, p.w * mm, p.h * mm), L.ETextAlign.TopCenter);
            break;
          case "rect":
            pg.drawRectangle(null, new L.PdfBrush(L.PdfColor.fromRgb(...p.rgb)), new L.PdfRect(p.x * mm, p.y * mm, p.w * mm, p.h * mm));
            break;
          case "line":
            pg.drawLine(new L.PdfPen(L.PdfColor.fromRgb(...p.rgb), p.width * mm), { x: p.x1 * mm, y: p.y1 * mm }, { x: p.x2 * mm, y: p.y2 * mm });
            break;
        }
      }
    });
    return gen.save();
  },
};
