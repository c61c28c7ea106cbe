// The messages between the page and the PDF worker. One worker serves export
// after export, so each export and its answer carry the export's number.
import type { DocumentView } from "../book";

/** What the worker writes: the braille PDF, or the emboss bundle (the PDF, the G-code, zipped). */
export type PdfWorkerFormat = { kind: "pdf" } | { kind: "bundle"; flipX: boolean };

/** Page to worker. */
export type PdfWorkerRequest =
  | { kind: "export"; id: number; format: PdfWorkerFormat; view: DocumentView; translatorId: string; time: number }
  | { kind: "font"; path: string; bytes: Uint8Array | null; error?: string };

/** Worker to page. */
export type PdfWorkerReply =
  | { kind: "ready" }
  | { kind: "font"; path: string }
  | { kind: "done"; id: number; bytes: Uint8Array }
  | { kind: "failed"; id: number; message: string };
