// How pages reach the import session: image files, dropped and pasted files,
// PDFs (through the PDF pages dialog) and the scanner.
import { signal } from "@preact/signals";
import { compareNatural } from "../editor";
import type { Announce, HostAdapter } from "../host";
import { formatMessage } from "../i18n";
import { baseName, importFileFilters, isPdfName, mimeFromFileName, stripExtension } from "./fileNames";
import { decodeImage } from "./images";
import { closePdf, openPdfDocument, startPdfReader, type OpenedPdf } from "./pdf";
import { askPdfPassword } from "./PasswordPrompt";
import { importSession } from "./session";

export interface ImageFile {
  name: string;
  bytes: Uint8Array;
  mime: string | null;
}

/** The opened PDF waiting in the PDF pages dialog, or null. */
export const waitingPdf = signal<OpenedPdf | null>(null);

export function dialogTitle(): string {
  return formatMessage("import.title", "Import pages");
}

function messageOf(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

/**
 * Adds the files as pages in natural name order; the files that cannot be read
 * are named together in one alert. Answers the number of pages added.
 */
export async function addImageFiles(files: readonly ImageFile[], host: HostAdapter): Promise<number> {
  const sorted = [...files].sort((a, b) => compareNatural(a.name, b.name));
  const failed: string[] = [];
  let added = 0;
  importSession.setBusy(
    formatMessage("import.loading", "Loading {count, plural, one {# image} other {# images}}…", { count: sorted.length }),
  );
  try {
    for (const file of sorted) {
      try {
        const image = await decodeImage(file.bytes, file.mime);
        await importSession.addPage(stripExtension(file.name) || formatMessage("import.imageName", "Image"), image);
        added++;
      } catch (failure) {
        console.error(`import: ${file.name}`, failure);
        failed.push(file.name);
      }
    }
  } finally {
    importSession.setBusy(null);
  }
  if (failed.length > 0) {
    await host.dialogs.alert(formatMessage("import.unreadable", "Could not read: {files}", { files: failed.join(", ") }), dialogTitle());
  }
  return added;
}

/** The image files among web files (an empty type lets the decoder decide), as pages. */
export async function importDroppedFiles(files: readonly File[], host: HostAdapter): Promise<number> {
  const images = files.filter((f) => f.type === "" || f.type.startsWith("image/"));
  const read = await Promise.all(
    images.map(async (f) => ({ name: f.name || "image", bytes: new Uint8Array(await f.arrayBuffer()), mime: f.type || null })),
  );
  return addImageFiles(read, host);
}

/**
 * A PDF goes to the PDF pages dialog, asking for its password when it has one;
 * any other file is added as an image. A PDF that cannot be opened is named in
 * an alert.
 */
async function openImportFile(name: string, bytes: Uint8Array, host: HostAdapter): Promise<void> {
  if (!isPdfName(name)) {
    await addImageFiles([{ name, bytes, mime: mimeFromFileName(name) }], host);
    return;
  }
  let pdf: OpenedPdf | null;
  try {
    pdf = await openPdfDocument(bytes, name, (reason) => askPdfPassword(reason, name));
  } catch (failure) {
    console.error(`import: ${name}`, failure);
    await host.dialogs.alert(
      formatMessage("import.pdfUnreadable", "Could not open {file}: {detail}", { file: name, detail: messageOf(failure) }),
      dialogTitle(),
    );
    return;
  }
  if (!pdf) return;
  const before = waitingPdf.peek();
  if (before) closePdf(before);
  waitingPdf.value = pdf;
}

/** Frees the PDF of the PDF pages dialog. */
export function dropWaitingPdf(): void {
  const pdf = waitingPdf.peek();
  waitingPdf.value = null;
  if (pdf) closePdf(pdf);
}

/** Dropped files: the images are added, then the first PDF among them is opened. */
export async function importDrop(files: readonly File[], host: HostAdapter): Promise<void> {
  const others = files.filter((f) => !isPdfName(f.name));
  const pdf = files.find((f) => isPdfName(f.name));
  if (others.length > 0) await importDroppedFiles(others, host);
  if (pdf) await openImportFile(pdf.name, new Uint8Array(await pdf.arrayBuffer()), host);
}

/** The open dialog: images are added, then the first chosen PDF is opened. */
export async function addFilesFromDialog(host: HostAdapter): Promise<void> {
  const filters = importFileFilters();
  // The PDF reader loads pdf.js while the file dialog is open, so a chosen PDF
  // opens sooner. A failure shows when a PDF is opened.
  startPdfReader().catch(() => {});
  const chosen = await host.fileSystem.openFiles(filters);
  const images = chosen.filter((f) => !isPdfName(f.path));
  const pdf = chosen.find((f) => isPdfName(f.path));
  if (images.length > 0) {
    await addImageFiles(
      images.map((f) => {
        const name = baseName(f.path);
        return { name, bytes: f.data, mime: mimeFromFileName(name) };
      }),
      host,
    );
  }
  if (pdf) await openImportFile(baseName(pdf.path), pdf.data, host);
}

/** One page from the host's scanner; a cancelled scan says nothing. */
export async function scanPage(host: HostAdapter, announce: Announce): Promise<void> {
  const scanner = host.scanner;
  if (!scanner) return;
  importSession.setBusy(formatMessage("import.scanning", "Scanning…"));
  try {
    const scanned = await scanner.scan();
    if (!scanned) return;
    const image = await decodeImage(scanned.bytes, scanned.mime);
    const n = importSession.pages.peek().length + 1;
    await importSession.addPage(formatMessage("import.scanName", "Scan {n}", { n }), image);
    announce(formatMessage("import.pageScanned", "Page scanned"));
  } catch (failure) {
    // The dialog is usable again while the alert is up.
    importSession.setBusy(null);
    await host.dialogs.alert(messageOf(failure), formatMessage("import.scanner", "Scanner"));
  } finally {
    importSession.setBusy(null);
  }
}
