// Import, scanning and OCR: the image pipeline, crop geometry, the import
// session and its dialog with PDF pages, source-image normalisation, the OCR
// engines, the host scanner and the archetypes.
export * from "./geometry";
export * from "./images";
export * from "./normalise";
export * from "./session";
export * from "./ocrManager";
export { TesseractEngine } from "./tesseract";
export { AssistantOcrEngine } from "./assistantOcr";
export { HostScanner } from "./scanner";
export * from "./archetypes";
export { runArchetype, uprightImage } from "./archetypeRun";
export * from "./fileNames";
export { importDrop } from "./importFiles";
export { ImportDialog } from "./ImportDialog";

// Under WebDriver the end-to-end tests reach this module through this loader;
// it exists only when the host says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletImport?: () => Promise<unknown> }).__quilletImport = () => import("./automation");
}
