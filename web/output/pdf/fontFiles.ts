// The font files the PDF layer embeds, in its order; apart from the layer so
// that a caller can fetch them before the layer itself has loaded.
export const PDF_FONT_FILES = {
  regular: "/font/NotoSans-Regular.ttf",
  bold: "/font/NotoSans-Bold.ttf",
} as const;
