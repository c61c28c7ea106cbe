// The messages between the page and the PDF worker.
import type { DocumentView } from "../book";

/** Page to worker. */
export type PdfWorkerRequest =
  | { kind: "export"; view: DocumentView; translatorId: string; time: number }
  | { kind: "font"; path: string; bytes: Uint8Array | null; error?: string };

/** Worker to page. */
export type PdfWorkerReply =
  | { kind: "ready" }
  | { kind: "font"; path: string }
  | { kind: "done"; bytes: Uint8Array }
  | { kind: "failed"; message: string };
