// Page layout and every export format.
export {
  CELL_PITCH_MM,
  LINE_PITCH_MM,
  pageSizeMm,
  layoutGrid,
  type BrailleLine,
  type BraillePage,
  type PageBlock,
  type PaginationResult,
} from "./layout";
export { wrapCells } from "./wrap";
export { Paginator, paginate, footerCells, rowLines } from "./paginator";
export { ExportComposer, exportBaseName, resolveExportScope, type ExportScope, type ExportSource } from "./compose";
export { exportContext, systemClock, type Clock, type ExportContext } from "./context";
export { rowModules, type BrailleModule, type ModuleSource } from "./registries";
export {
  DOT_SPACING_MM,
  DOT_RADIUS_MM,
  HINT_FONT_MM,
  DOT_OFFSETS_MM,
  HEADING_BAR_STYLES,
  dotNumbers,
  hintLetterMap,
  pagePrimitives,
  type DrawPrimitive,
  type PageDrawContext,
  type Rgb,
} from "./primitives";
export { PdfExporter, type FontLoader } from "./pdfExport";
export { BrfExporter, pageRowTexts } from "./brf";
export { PefExporter, escapeXml } from "./pef";
export { HtmlExporter, escapeHtml } from "./html";
export { GcodeExporter, EmbossBundleExporter, bundleEntryBase, type GcodeOptions } from "./gcode";
export {
  runExport,
  exportPdf,
  findUntranslatableRows,
  confirmUntranslatable,
  pdfExportSpec,
  brfExportSpec,
  pefExportSpec,
  htmlExportSpec,
  bundleExportSpec,
  type ExportHost,
  type ExportRequest,
  type ExportSpec,
  type UntranslatableRow,
} from "./runner";
