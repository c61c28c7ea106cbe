// Import, scanning and OCR: the image pipeline, crop geometry, the import
// session and its dialog with PDF pages, source-image normalisation, the OCR
// engines, the host scanner and the archetypes.
export * from "./geometry";
export * from "./images";
export { jpegOrientation } from "./exif";
export * from "./normalise";
export { parsePageRange } from "./pageRange";
export { ocrTextToRows, type ProposedRow } from "./ocrText";
export * from "./session";
export * from "./ocrManager";
export { TesseractEngine, TESSERACT_SETTINGS_KEY, ocrImageName } from "./tesseract";
export { AssistantOcrEngine, OCR_INSTRUCTION, NO_VISION_PROVIDER } from "./assistantOcr";
export { HostScanner } from "./scanner";
export * from "./archetypes";
export { runArchetype, uprightImage } from "./archetypeRun";
export * from "./fileNames";
export { PDF_WORKER_URL } from "./pdfWorkerUrl";
export { PDF_RESOLUTIONS, PDF_THUMB_DPI, startPdfReader, openPdfDocument, renderPdfPage, importPdfPages, type OpenedPdf } from "./pdf";
export { addImageFiles, importDroppedFiles, importDrop, openImportFile, waitingPdf } from "./importFiles";
export { planImport, createImportDocuments, CreateDocumentsError } from "./createDocuments";
export { ImportDialog, type ImportDialogProps } from "./ImportDialog";

// Under WebDriver the end-to-end tests reach this module through this loader;
// it exists only when the host says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletImport?: () => Promise<unknown> }).__quilletImport = () => import("./index");
}
