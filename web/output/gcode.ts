// G-code and the emboss bundle of a document view: the view laid out, then
// written by the page-by-page writers.
import type { DocumentView } from "../book";
import type { ExportContext } from "./context";
import { bundleEntryBase, gcodeProgram, gcodeSettings, writeEmbossBundle, type GcodeOptions } from "./gcodeWrite";
import { paginate } from "./paginator";
import { braillePdfJob } from "./pdfExport";
import { PAGES_PER_MESSAGE } from "./pdfWorkerProtocol";
import type { FontLoader } from "./pdfWrite";

export { bundleEntryBase, type GcodeOptions };

export const GcodeExporter = {
  exportPages(view: DocumentView, ctx: ExportContext, options: GcodeOptions = {}): string[] {
    const o = gcodeSettings(options);
    const result = paginate(view, ctx.translator, ctx.modules);
    const programs: string[] = [];
    result.pages.forEach((page, index) => {
      const program = gcodeProgram(page, index, view.name, o);
      if (program !== null) programs.push(program);
    });
    return programs;
  },
};

export const EmbossBundleExporter = {
  export(view: DocumentView, ctx: ExportContext, options: GcodeOptions = {}, fontLoader?: FontLoader): Promise<Uint8Array> {
    const job = braillePdfJob(view, ctx);
    return writeEmbossBundle(job.header, (from) => job.pagesFrom(from, PAGES_PER_MESSAGE), options, fontLoader);
  },
};
