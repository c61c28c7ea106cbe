// PDF pages for the import. The PDF reader's worker opens and draws them
// (pdfReader.ts); here they are picked, named and added to the import session.
import { formatMessage } from "../i18n";
import { importSession, MAX_IMPORT_PAGES, type ImportSession } from "./session";
import { stripExtension } from "./fileNames";
import { PageDrawError, readPdf, type PageFailure, type PasswordAsk, type PdfDocument, type RenderedPage } from "./pdfReader";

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

/** Why the reader could not draw a page, in words. */
function failureText(failure: PageFailure): string {
  switch (failure.reason) {
    case "time":
      return formatMessage("import.pdfPageTooSlow", "it took longer than {seconds} seconds to draw.", { seconds: failure.seconds });
    case "memory":
      return formatMessage("import.pdfPageTooLarge", "it needs more memory than the import allows.");
    case "size":
      return formatMessage("import.pdfPageNoSize", "it has no size that can be drawn.");
    case "error":
      return failure.detail;
  }
}

/**
 * A page that could not be rendered; its message names the page and the file.
 * `refused` when the reader could not draw that page (the others may be drawn).
 */
class PdfPageError extends Error {
  readonly refused: boolean;

  constructor(
    readonly page: number,
    fileName: string,
    cause: unknown,
  ) {
    const detail = cause instanceof PageDrawError ? failureText(cause.failure) : cause instanceof Error ? cause.message : String(cause);
    super(
      formatMessage("import.pdfPageFailed", "Could not render page {page} of {name}.pdf: {detail}", {
        page,
        name: fileName,
        detail,
      }),
    );
    this.name = "PdfPageError";
    this.refused = cause instanceof PageDrawError;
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

/** What an import of PDF pages did: the pages added, and the pages that could not be drawn. */
export interface PdfImportResult {
  added: number;
  failed: PdfPageError[];
}

/**
 * Renders the pages one by one into the session, in the given order. More
 * pages than the session has room for are refused before any is rendered
 * (`PdfPageLimitError`). A page that cannot be drawn is not added: it is
 * named among the failed ones and the import goes on with the next page.
 * Once `signal` aborts, the import ends with the pages it added.
 */
export async function importPdfPages(
  pdf: OpenedPdf,
  pages: readonly number[],
  dpi: number,
  session: ImportSession = importSession,
  signal?: AbortSignal,
): Promise<PdfImportResult> {
  const room = importRoom(session);
  if (pages.length > room) throw new PdfPageLimitError(session.pages.peek().length);
  const result: PdfImportResult = { added: 0, failed: [] };
  const rendered = (page: number) => {
    const render = pdf.doc.render(page, dpi).catch((failure: unknown) => {
      throw new PdfPageError(page, pdf.name, failure);
    });
    // Awaited in its turn; until then its failure is not unhandled.
    render.catch(() => {});
    return render;
  };
  // Cancelling ends the wait for the page being drawn at once.
  const aborted = new Promise<never>((_, reject) => {
    if (signal?.aborted) reject(signal.reason);
    signal?.addEventListener("abort", () => reject(signal.reason), { once: true });
  });
  aborted.catch(() => {});
  // The reader draws the next page while this one is encoded. A page drawn
  // ahead of the end is not added; its pixels go with it.
  let next = pages.length > 0 ? rendered(pages[0]) : null;
  try {
    for (const [i, page] of pages.entries()) {
      if (signal?.aborted) break;
      session.setBusy(
        formatMessage("import.rendering", "Rendering page {page} ({done}/{total})…", { page, done: i + 1, total: pages.length }),
      );
      const current = next!;
      next = i + 1 < pages.length ? rendered(pages[i + 1]) : null;
      let drawn: RenderedPage;
      try {
        drawn = await Promise.race([current, aborted]);
      } catch (failure) {
        if (signal?.aborted) break;
        if (!(failure instanceof PdfPageError && failure.refused)) throw failure;
        console.error(`import: ${pdf.name}.pdf`, failure);
        result.failed.push(failure);
        continue;
      }
      if (signal?.aborted) break;
      await session.addPage(formatMessage("import.pdfPageName", "{name} – p. {page}", { name: pdf.name, page }), drawn.image, drawn.thumbnail);
      result.added++;
    }
  } finally {
    session.setBusy(null);
  }
  return result;
}
