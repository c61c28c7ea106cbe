// The braille PDF of a document view: the view laid out into pages, written
// in place by the PDF writer.
import type { DocumentView } from "../book";
import type { ExportContext } from "./context";
import { pageSizeMm } from "./layout";
import { footerCells, paginate } from "./paginator";
import { PAGES_PER_MESSAGE, type PageToDraw, type PdfHeader } from "./pdfWorkerProtocol";
import { hintLetterMap } from "./primitives";
import { writeBraillePdf, type FontLoader } from "./pdfWrite";

export type { FontLoader };

/** A view laid out for the PDF: its header, and its pages ready to draw, made as they are asked for. */
export function braillePdfJob(view: DocumentView, ctx: ExportContext): { header: PdfHeader; pagesFrom(from: number, count: number): PageToDraw[] } {
  const { translator } = ctx;
  const result = paginate(view, translator, ctx.modules);
  const size = pageSizeMm(view.layout.pageSize, view.layout.orientation);
  const header: PdfHeader = {
    title: view.name,
    author: view.author,
    time: ctx.clock().getTime(),
    geometry: { pageWidthMm: size.width, pageHeightMm: size.height, marginsMm: view.layout.margins },
    landscape: view.layout.orientation === "landscape",
    hints: [...hintLetterMap(translator)],
    pageCount: result.pages.length,
  };
  const { pages, charsPerLine } = result;
  return {
    header,
    pagesFrom: (from, count) =>
      pages.slice(from, from + count).map((page, i) => ({
        page,
        footer: page.footer === undefined ? undefined : footerCells(page.footer, from + i + 1, translator, charsPerLine),
      })),
  };
}

export const PdfExporter = {
  export(view: DocumentView, exportCtx: ExportContext, fontLoader?: FontLoader): Promise<Uint8Array> {
    const job = braillePdfJob(view, exportCtx);
    return writeBraillePdf(job.header, (from) => job.pagesFrom(from, PAGES_PER_MESSAGE), fontLoader);
  },
};
