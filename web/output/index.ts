// Page layout and every export format.
export { CELL_PITCH_MM, LINE_PITCH_MM, pageSizeMm, layoutGrid, type BrailleLine, type BraillePage, type PageBlock, type PaginationResult } from "./layout";
export { Paginator, footerCells, sharedPaginator } from "./paginator";
export { ExportComposer, resolveExportScope, type ExportScope, type ExportSource } from "./compose";
export { exportContext, type Clock, type ExportContext } from "./context";
export type { ModuleSource } from "./registries";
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
export { visitPageCells, type PageGeometry } from "./cellDrawing";
export { escapeHtml } from "./html";
export {
  runExport,
  exportPdf,
  confirmUntranslatable,
  pdfExportSpec,
  brfExportSpec,
  pefExportSpec,
  htmlExportSpec,
  bundleExportSpec,
  type ExportHost,
  type ExportRequest,
  type ExportSpec,
} from "./runner";
// Printers, the emboss flow and the Book tab's two dialogs.
export { encodeForPrinter } from "./encodeForPrinter";
export { IbPrintPrinter, IBPRINT_SETTINGS_KEY, type IbPrintDefaults } from "./ibprintPrinter";
export { LptPrinter, LPT_SETTINGS_KEY, type LptDefaults } from "./lptPrinter";
export { embossWith, sendToPrinter, type AskPrinterOptions, type EmbossHost } from "./emboss";
export { PrinterOptionsDialog, askPrinterOptions, type PrinterOptionsDialogProps } from "./PrinterOptionsDialog";
export { DocumentPicker, pickDocuments, type DocumentPickerProps } from "./DocumentPicker";
export { DialogFrame, ModalFrame, showModal, type ModalFrameProps } from "./modalDialog";
