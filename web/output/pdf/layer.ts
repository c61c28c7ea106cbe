// The PDF drawing layer, as the braille PDF loads it on first use: the
// drawing vocabulary, the document and its pages.
export { BOLD_FONT_NAME, FONT_NAME, POINTS_PER_MM, PdfBrush, PdfColor, PdfFont, PdfPen, PdfRect, TextAlign } from "./drawing";
export { PdfDocument, getFileCache, getFontLoader, setFileCache, type FileCache, type PdfMetadata } from "./pdfDocument";
export { PdfPage } from "./pdfPage";
