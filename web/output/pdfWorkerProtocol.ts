// The messages between the page and the PDF worker. One worker serves export
// after export, so each export and its answers carry the export's number. The
// page lays the book out and hands the worker its pages a few at a time, as
// the worker asks for them: the worker never holds the book, its rows or a
// translator.
import { cellsInto, type CellPage, type PageGeometry } from "./cellDrawing";

/** What the worker writes: the braille PDF, or the emboss bundle (the PDF, the G-code, zipped). */
export type PdfWorkerFormat = { kind: "pdf" } | { kind: "bundle"; flipX: boolean };

/** Everything of a braille PDF but its pages. */
export interface PdfHeader {
  title: string;
  author: string;
  /** Creation time, milliseconds since the epoch. */
  time: number;
  geometry: PageGeometry;
  landscape: boolean;
  /** The print letter under each cell that has one. */
  hints: [string, string][];
  pageCount: number;
}

/** A page ready to draw: its cells, and its footer line when it has one. */
export interface PageToDraw {
  page: CellPage;
  footer?: readonly string[];
}

/** A page as it travels: each line's cells, and the footer's, as one text. */
export interface WirePage {
  blocks: { itemType: string; lines: string[] }[];
  footer?: string;
}

/** Pages travel in runs of this many. */
export const PAGES_PER_MESSAGE = 16;

// A cell is one code point, so a line's cells come back from its text by code point.
export function toWire({ page, footer }: PageToDraw): WirePage {
  const blocks = page.blocks.map((b) => ({ itemType: b.itemType, lines: b.lines.map((l) => l.chars.join("")) }));
  return footer === undefined ? { blocks } : { blocks, footer: footer.join("") };
}

export function fromWire(wire: WirePage): PageToDraw {
  const page = { blocks: wire.blocks.map((b) => ({ itemType: b.itemType, lines: b.lines.map((l) => ({ chars: cells(l) })) })) };
  return wire.footer === undefined ? { page } : { page, footer: cells(wire.footer) };
}

/** A text's cells as the shared cell strings: a big book's pages hold hundreds of thousands. */
function cells(text: string): string[] {
  const out: string[] = [];
  cellsInto(out, text);
  return out;
}

/** Page to worker. */
export type PdfWorkerRequest =
  | { kind: "export"; id: number; format: PdfWorkerFormat; header: PdfHeader }
  /** The pages asked for; null when the page could not make them (the export is then given up). */
  | { kind: "pages"; id: number; from: number; pages: WirePage[] | null }
  | { kind: "font"; path: string; bytes: Uint8Array | null; error?: string };

/** Worker to page. */
export type PdfWorkerReply =
  | { kind: "ready" }
  | { kind: "font"; path: string }
  /** Asks for the export's pages from `from` on, at most `PAGES_PER_MESSAGE`. */
  | { kind: "pages"; id: number; from: number }
  | { kind: "done"; id: number; bytes: Uint8Array }
  | { kind: "failed"; id: number; message: string };
