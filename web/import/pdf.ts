// PDF pages for the import. The PDF reader's worker opens and draws them
// (pdfReader.ts); here they are picked, named and added to the import session.
import { formatMessage } from "../i18n";
import { importSession, MAX_IMPORT_PAGES, type ImportSession } from "./session";
import { stripExtension } from "./fileNames";
import { readPdf, type PasswordAsk, type PdfDocument, type RenderedPage } from "./pdfReader";

export { endPdfReader, startPdfReader, type PasswordAsk, type PdfDocument, type RenderedPage } from "./pdfReader";

export interface OpenedPdf {
  /** The file name without its last extension. */
  name: string;
  /** Held by the PDF reader's worker. */
  doc: PdfDocument;
  pageCount: number;
}

export const PDF_RESOLUTIONS = [150, 200, 300] as const;
export const PDF_DEFAULT_DPI = 200;

/**
 * The opened document, or null when the user cancelled the password prompt.
 * Other failures (not a PDF, a damaged file) reject. The bytes are handed over.
 */
export async function openPdfDocument(bytes: Uint8Array, fileName: string, askPassword: PasswordAsk): Promise<OpenedPdf | null> {
  const read = await readPdf(bytes, askPassword);
  return read && { name: stripExtension(fileName), doc: read.doc, pageCount: read.pageCount };
}

/** Frees the document; the reader ends with its last one. */
export function closePdf(pdf: OpenedPdf): void {
  pdf.doc.close();
}

/** The page drawn at `dpi` (bounded), after the document's earlier renders. */
export function renderPdfPage(doc: PdfDocument, pageNumber: number, dpi: number): Promise<RenderedPage> {
  return doc.render(pageNumber, dpi);
}

/** The page at the PDF pages dialog's thumbnail size. */
export function pdfThumbnail(pdf: OpenedPdf, pageNumber: number): Promise<ImageBitmap> {
  return pdf.doc.thumbnail(pageNumber);
}

/** A page that could not be rendered; its message names the page and the file. */
class PdfPageError extends Error {
  constructor(
    readonly page: number,
    fileName: string,
    cause: unknown,
  ) {
    const detail = cause instanceof Error ? cause.message : String(cause);
    super(
      formatMessage("import.pdfPageFailed", "Could not render page {page} of {name}.pdf: {detail}", {
        page,
        name: fileName,
        detail,
      }),
    );
    this.name = "PdfPageError";
  }
}

/** A selection of more pages than the import has room for; its message says the limit. */
class PdfPageLimitError extends Error {
  constructor(readonly waiting: number) {
    super(pageLimitMessage(waiting));
    this.name = "PdfPageLimitError";
  }
}

/** How many pages may wait in the import at once, and how many wait already. */
export function pageLimitMessage(waiting: number): string {
  if (waiting === 0) {
    return formatMessage("import.pageLimit", "At most {max} pages can wait in the import at once: pick fewer pages.", {
      max: MAX_IMPORT_PAGES,
    });
  }
  return formatMessage(
    "import.pageLimitWaiting",
    "At most {max} pages can wait in the import at once, and {waiting, plural, one {# page is} other {# pages are}} waiting: pick fewer pages.",
    { max: MAX_IMPORT_PAGES, waiting },
  );
}

/** How many more pages the session has room for. */
export function importRoom(session: ImportSession = importSession): number {
  return Math.max(0, MAX_IMPORT_PAGES - session.pages.value.length);
}

/**
 * Renders the pages one by one into the session, in the given order. More
 * pages than the session has room for are refused before any is rendered
 * (`PdfPageLimitError`). A page that fails stops the import with a
 * `PdfPageError`; the pages before it stay.
 */
export async function importPdfPages(
  pdf: OpenedPdf,
  pages: readonly number[],
  dpi: number,
  session: ImportSession = importSession,
): Promise<number> {
  const room = importRoom(session);
  if (pages.length > room) throw new PdfPageLimitError(session.pages.peek().length);
  let count = 0;
  const rendered = (page: number) => {
    const render = pdf.doc.render(page, dpi).catch((failure: unknown) => {
      throw new PdfPageError(page, pdf.name, failure);
    });
    // Awaited in its turn; until then its failure is not unhandled.
    render.catch(() => {});
    return render;
  };
  // The reader draws the next page while this one is encoded. A page drawn
  // ahead of a failure is not added; its pixels go with it.
  let next = pages.length > 0 ? rendered(pages[0]) : null;
  try {
    for (const [i, page] of pages.entries()) {
      session.setBusy(
        formatMessage("import.rendering", "Rendering page {page} ({done}/{total})…", { page, done: count + 1, total: pages.length }),
      );
      const current = next!;
      next = i + 1 < pages.length ? rendered(pages[i + 1]) : null;
      const { image, thumbnail } = await current;
      await session.addPage(formatMessage("import.pdfPageName", "{name} – p. {page}", { name: pdf.name, page }), image, thumbnail);
      count++;
    }
  } finally {
    session.setBusy(null);
  }
  return count;
}
