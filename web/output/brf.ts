// BRF: the pages as lines of cells in an ASCII braille table.
import type { DocumentView } from "../book";
import type { Translator } from "../braille";
import type { PaginationResult } from "./layout";
import { footerCells, paginate } from "./paginator";
import { resolveTranslator } from "./registries";

/** Minimal view of an ASCII braille table: what BRF needs from it. */
export interface BrfTable {
  id: string;
  encoding: string;
  chars: readonly string[];
}

/** Each page's row texts: block lines, then for a footer the padding and the footer line. */
export function pageRowTexts(result: PaginationResult, translator: Translator): string[][] {
  return result.pages.map((page, i) => {
    const rows: string[] = [];
    for (const block of page.blocks) for (const line of block.lines) rows.push(line.chars.join(""));
    if (page.footer !== undefined) {
      while (rows.length < result.linesPerPage - 1) rows.push("");
      rows.push(footerCells(page.footer, i + 1, translator, result.charsPerLine).join(""));
    }
    return rows;
  });
}

export function brfUnicode(result: PaginationResult, translator: Translator): string {
  const lines: string[] = [];
  pageRowTexts(result, translator).forEach((rows, i) => {
    if (i > 0) lines.push("\f");
    lines.push(...rows);
  });
  return lines.join("\r\n");
}
