// Import, scanning and OCR: the image pipeline, crop geometry, the import
// session and its dialog with PDF pages, source-image normalisation, the OCR
// engines, the host scanner and the archetypes.
export { AssistantOcrEngine } from "./assistantOcr";
export { archetypeDisplayName, archetypeRegistry, archetypeRunLabel, findArchetype, registerArchetypes } from "./archetypes";
export { runArchetype, uprightImage } from "./archetypeRun";
export { ImportDialog } from "./ImportDialog";
export { importDrop } from "./importFiles";
export { normaliseSourceImage } from "./normalise";
export { ocrManager } from "./ocrManager";
export { HostScanner } from "./scanner";
export { importSession } from "./session";
export { TesseractEngine } from "./tesseract";
export { restoreWaitingPages } from "./waitingPages";

// Under WebDriver the end-to-end tests reach this module through this loader;
// it exists only when the host says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletImport?: () => Promise<unknown> }).__quilletImport = () => import("./automation");
}
