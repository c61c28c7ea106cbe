// G-code (GRBL dialect) for a dot-punching machine: one program per page,
// one plunge per raised dot, made from the laid-out pages alone (the PDF
// worker writes it). The emboss bundle zips these with the PDF.
import { zipSync, type Zippable } from "fflate";
import { cellPattern, dotNumbers, type CellPage } from "./cellDrawing";
import { CELL_PITCH_MM, LINE_PITCH_MM } from "./layout";
import type { PdfHeader } from "./pdfWorkerProtocol";
import { writeBraillePdf, type FontLoader, type PageSource } from "./pdfWrite";

export interface GcodeOptions {
  flipX?: boolean;
  feedRate?: number;
  feedRateZ?: number;
  zUp?: number;
  zDown?: number;
  offsetX?: number;
  offsetY?: number;
}

/** Dot offsets from the cell origin, Y growing upwards. */
const GCODE_DOT_OFFSETS: Record<number, [number, number]> = {
  1: [0, 0],
  2: [0, -2.5],
  3: [0, -5],
  4: [2.5, 0],
  5: [2.5, -2.5],
  6: [2.5, -5],
};

const f3 = (n: number) => n.toFixed(3);

/**
 * A comment runs to the end of its line: a line break in a book's name would
 * end it and let the rest be read as machine commands.
 */
function gcodeCommentText(text: string): string {
  return text.replace(/[\p{Cc}\u2028\u2029]/gu, " ");
}

export type GcodeSettings = Required<GcodeOptions>;

export function gcodeSettings(options: GcodeOptions): GcodeSettings {
  return { flipX: true, feedRate: 1000, feedRateZ: 200, zUp: 2, zDown: -1, offsetX: 20, offsetY: 20, ...options };
}

/** One page's program; none for a page without blocks. */
export function gcodeProgram(page: CellPage, index: number, name: string, o: GcodeSettings): string | null {
  if (page.blocks.length === 0) return null;
  const lines = [`; Quillet GRBL Export - Page ${index + 1}`, "; Document: " + gcodeCommentText(name)];
  if (o.flipX) lines.push("; Mirrored horizontally for back-side punching");
  lines.push(";", "G21 ; mm", "G90 ; absolute coordinates", `G0 Z${f3(o.zUp)} ; move to safe height`, `F${o.feedRate} ; travel feedrate`, "");
  let k = 0;
  for (const block of page.blocks) {
    for (const line of block.lines) {
      const lineY = -(o.offsetY + k * LINE_PITCH_MM);
      line.chars.forEach((ch, c) => {
        const mask = cellPattern(ch);
        if (mask <= 0) return;
        for (const d of dotNumbers(mask & 63)) {
          const [dx, dy] = GCODE_DOT_OFFSETS[d];
          let x = o.offsetX + c * CELL_PITCH_MM + dx;
          if (o.flipX) x = -x;
          lines.push(`G0 X${f3(x)} Y${f3(lineY + dy)}`, `G1 Z${f3(o.zDown)} F${o.feedRateZ.toFixed(1)}`, `G0 Z${f3(o.zUp)}`);
        }
      });
      k++;
    }
  }
  lines.push("", `G0 Z${f3(o.zUp)}`, "G0 X0 Y0 ; return to start", "M2 ; end of program");
  return lines.join("\n");
}

/** Entry base: one "_" for every character outside ASCII letters, digits, "_" and "-". */
export function bundleEntryBase(name: string): string {
  return Array.from(name === "" ? "document" : name, (ch) => (/^[A-Za-z0-9_-]$/.test(ch) ? ch : "_")).join("");
}

/**
 * The emboss bundle of laid-out pages: their PDF and one program per page,
 * each program made as its page goes by.
 */
export async function writeEmbossBundle(header: PdfHeader, pages: PageSource, options: GcodeOptions, fontLoader?: FontLoader): Promise<Uint8Array> {
  const o = gcodeSettings(options);
  const programs: string[] = [];
  const pdf = await writeBraillePdf(header, pages, fontLoader, ({ page }, index) => {
    const program = gcodeProgram(page, index, header.title, o);
    if (program !== null) programs.push(program);
  });
  const base = bundleEntryBase(header.title);
  const mtime = new Date(header.time);
  const entries: Zippable = {};
  entries[base + "_braille.pdf"] = [pdf, { mtime }];
  const encoder = new TextEncoder();
  programs.forEach((program, i) => {
    entries[`${base}_page_${i + 1}.nc`] = [encoder.encode(program), { mtime }];
  });
  return zipSync(entries, { level: 6 });
}

