// The braille PDF: every cell as raised-dot circles with its print letter
// underneath, drawn through the PDF layer, which is loaded on first use. It
// takes laid-out pages a run at a time, so the PDF worker can be handed them
// as it goes; it knows nothing of books or translators.
import type { PageToDraw, PdfHeader } from "./pdfWorkerProtocol";
import { DOT_OFFSETS_MM, DOT_RADIUS_MM, HINT_FONT_MM, dotNumbers, visitPageCells, type PrimitiveSink } from "./cellDrawing";

export type FontLoader = (path: string) => Promise<Uint8Array>;

/** The dot centres of each of the 64 patterns, from the cell origin. */
const DOTS_OF_PATTERN = Array.from({ length: 64 }, (_, mask) => dotNumbers(mask).map((d) => DOT_OFFSETS_MM[d]!));
const PATTERN_KEYS = Array.from({ length: 64 }, (_, mask) => "braille-cell-" + mask);

type PdfLayer = typeof import("./pdf/layer");
let layer: Promise<PdfLayer> | null = null;

function loadLayer(): Promise<PdfLayer> {
  layer ??= import("./pdf/layer");
  return layer;
}

/** The pages of an export from `from` on, a run at a time; an empty run ends them early. */
export type PageSource = (from: number) => readonly PageToDraw[] | Promise<readonly PageToDraw[]>;

/**
 * Writes the PDF of the header's pages, taken from `pages` run after run.
 * `onPage` sees each page as it is drawn (the emboss bundle's G-code).
 */
export async function writeBraillePdf(
  header: PdfHeader,
  pages: PageSource,
  fontLoader?: FontLoader,
  onPage?: (page: PageToDraw, index: number) => void,
): Promise<Uint8Array> {
  const L = await loadLayer();
  if (fontLoader) {
    // Fonts come from the given loader; archives still from an earlier cache.
    let loadArchive = async (_path: string): Promise<Uint8Array> => new Uint8Array(0);
    try {
      const earlier = L.getFileCache();
      loadArchive = (path) => earlier.loadArchive(path);
    } catch {
      // no cache yet: archives read as empty
    }
    L.setFileCache({ loadFont: fontLoader, loadArchive });
  }
  const { geometry } = header;
  const hintLetters = new Map(header.hints);

  const doc = await L.PdfDocument.create(0, false, { title: header.title, author: header.author, date: new Date(header.time) });
  try {
    // The hint letters are set in these two.
    await doc.initialize([L.FONT_NAME, L.BOLD_FONT_NAME]);
  } catch (err) {
    console.warn("PDF initialization warning (fonts may be missing):", err);
  }
  const mm = L.POINTS_PER_MM;
  const regular = new L.PdfFont(L.FONT_NAME, HINT_FONT_MM * mm);
  const bold = new L.PdfFont(L.BOLD_FONT_NAME, HINT_FONT_MM * mm);
  const r = DOT_RADIUS_MM * mm;
  const black = L.PdfBrush.Black;

  // Each pattern's dots, around the centre of dot 1: one group per pattern.
  const dotRects = DOTS_OF_PATTERN.map((dots) => dots.map((d) => new L.PdfRect(d.x * mm - r, d.y * mm - r, 2 * r, 2 * r)));
  // Read at once by the layer, so one of each serves every cell and letter.
  const origin = { x: 0, y: 0 };
  const box = new L.PdfRect(0, 0, 0, 0);
  // Hint letters come after the dots they sit under (they never overlap),
  // so each kind is written as one run: a page's letters wait here.
  const hints = { x: [] as number[], y: [] as number[], w: [] as number[], h: [] as number[], text: [] as string[], bold: [] as boolean[], count: 0 };
  let pdfPage: InstanceType<PdfLayer["PdfPage"]>;
  const sink: PrimitiveSink = {
    cell(x, y, pattern) {
      origin.x = x * mm;
      origin.y = y * mm;
      pdfPage.drawEllipseGroup(null, black, PATTERN_KEYS[pattern]!, origin, dotRects[pattern]!);
    },
    hint(x, y, w, h, text, isBold) {
      const i = hints.count++;
      hints.x[i] = x;
      hints.y[i] = y;
      hints.w[i] = w;
      hints.h[i] = h;
      hints.text[i] = text;
      hints.bold[i] = isBold;
    },
    rect(x, y, w, h, rgb) {
      pdfPage.drawRectangle(null, new L.PdfBrush(L.PdfColor.fromRgb(...rgb)), new L.PdfRect(x * mm, y * mm, w * mm, h * mm));
    },
    line(x1, y1, x2, y2, width, rgb) {
      pdfPage.drawLine(new L.PdfPen(L.PdfColor.fromRgb(...rgb), width * mm), { x: x1 * mm, y: y1 * mm }, { x: x2 * mm, y: y2 * mm });
    },
  };

  for (let index = 0; index < header.pageCount; ) {
    const run = await pages(index);
    if (run.length === 0) break;
    for (const page of run) {
      pdfPage = doc.addPage(header.landscape);
      hints.count = 0;
      visitPageCells(page.page, page.footer, geometry, hintLetters, sink);
      for (let i = 0; i < hints.count; i++) {
        box.x = hints.x[i]! * mm;
        box.y = hints.y[i]! * mm;
        box.width = hints.w[i]! * mm;
        box.height = hints.h[i]! * mm;
        pdfPage.drawString(hints.text[i]!, hints.bold[i] ? bold : regular, black, null, box, L.TextAlign.TopCenter);
      }
      // Written out at once: a big book's drawing is not held until the end.
      await pdfPage.flush();
      onPage?.(page, index);
      index++;
    }
  }
  return doc.save();
}

