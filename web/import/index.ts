// Import, scanning and OCR: the image pipeline, crop geometry, the import
// session, source-image normalisation, the OCR engines, the host scanner and
// the archetypes.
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

// Under WebDriver the end-to-end tests reach this module through this loader;
// it exists only when the host says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletImport?: () => Promise<unknown> }).__quilletImport = () => import("./index");
}
