// Where the import subsystem plugs into the editor: the Import buttons, the
// hints' link and files dropped onto the editor reach the import dialog here.
import { Registry } from "../braille";

export interface ImportOpener {
  readonly id: string;
  /** Shows the import dialog. */
  open(): void;
}

export interface DroppedFilesHandler {
  readonly id: string;
  /** Takes the image and PDF files dropped onto the editor, once the dialog is open. */
  take(images: File[], pdf: File | null): void;
}

export const importOpeners = new Registry<ImportOpener>();
export const droppedFilesHandlers = new Registry<DroppedFilesHandler>();

/** Opens the import dialog; nothing happens until the import subsystem has registered. */
export function openImport(): void {
  for (const opener of importOpeners.peekList()) opener.open();
}

export function takeDroppedFiles(images: File[], pdf: File | null): void {
  for (const handler of droppedFilesHandlers.peekList()) handler.take(images, pdf);
}
