// Page layout and every export format.
export { CELL_PITCH_MM, pageSizeMm, layoutGrid, type BraillePage } from "./layout";
export { Paginator, footerCells, sharedPaginator } from "./paginator";
export { ExportComposer, type ExportScope } from "./compose";
export { exportContext } from "./context";
export {
  DOT_SPACING_MM,
  DOT_RADIUS_MM,
  HINT_FONT_MM,
  DOT_OFFSETS_MM,
  hintLetterMap,
  type DrawPrimitive,
  type PageDrawContext,
  type Rgb,
} from "./primitives";
export { visitPageCells, type PageGeometry } from "./cellDrawing";
export { escapeHtml } from "./html";
export {
  runExport,
  exportPdf,
  brfExportSpec,
  pefExportSpec,
  htmlExportSpec,
  bundleExportSpec,
  type ExportRequest,
  type ExportSpec,
} from "./runner";
// Printers, the emboss flow, the document picker and the modal dialog frame.
export { IbPrintPrinter } from "./ibprintPrinter";
export { LptPrinter } from "./lptPrinter";
export { embossWith } from "./emboss";
export { pickDocuments } from "./DocumentPicker";
export { DialogFrame, ModalFrame, showModal } from "./modalDialog";
