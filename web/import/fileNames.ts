// File names of the import: which files it takes, what their names say about
// their type, and the names pages get from them.
import type { FileFilter } from "../host";
import { formatMessage } from "../i18n";

const IMPORT_IMAGE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "bmp", "gif"] as const;

/** The open dialog's filters: images and PDF, images, PDF. */
export function importFileFilters(): FileFilter[] {
  return [
    { name: formatMessage("file.filter.imagesAndPdf", "Images and PDF"), extensions: [...IMPORT_IMAGE_EXTENSIONS, "pdf"] },
    { name: formatMessage("file.filter.images", "Images"), extensions: [...IMPORT_IMAGE_EXTENSIONS] },
    { name: "PDF", extensions: ["pdf"] },
  ];
}

/** The name without its last dot and what follows. */
export function stripExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? name : name.slice(0, dot);
}

/** The image type the extension names; null lets the web view recognise the content. */
export function mimeFromFileName(name: string): string | null {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  if (extension === "jpg") return "image/jpeg";
  return (IMPORT_IMAGE_EXTENSIONS as readonly string[]).includes(extension) ? `image/${extension}` : null;
}

export function isPdfName(name: string): boolean {
  return name.toLowerCase().endsWith(".pdf");
}

/** The last component of a path, split at either slash. */
export function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}
