// What the end-to-end tests and benchmarks reach through window.__quilletImport
// when the host says the page is being automated (see index.ts).
export { createImportDocuments } from "./createDocuments";
export { runArchetype, uprightImage } from "./archetypeRun";
export { jpegOrientation } from "./exif";
export {
  bitmapFromCanvas,
  canvasToBlob,
  cropCanvas,
  cropImage,
  decodeImage,
  downscaleImage,
  encodeWholeImage,
  makeThumbnail,
  releaseImage,
  rotateImageQuarter,
} from "./images";
export { waitingPdf } from "./importFiles";
export { normaliseSourceImage } from "./normalise";
export { ocrManager } from "./ocrManager";
export { importPdfPages, openPdfDocument, renderPdfPage } from "./pdf";
export { PDF_WORKER_URL } from "./pdfWorkerUrl";
export { HostScanner } from "./scanner";
export { ImportSession, importSession } from "./session";
