// The PDF drawing layer, as the braille PDF loads it on first use: the
// drawing vocabulary, the document and its pages.
export * from "./drawing";
export { PdfDocument, getFileCache, getFontLoader, setFileCache, type FileCache, type PdfMetadata } from "./pdfDocument";
export { PdfPage } from "./pdfPage";
