// BRF: the pages as lines of cells in an ASCII braille table.
import type { DocumentView } from "../book";
import { CZECH_ASCII_TABLE, brailleToAscii, encodeAsciiBraille, type AsciiBrailleTable, type Translator } from "../braille";
import type { ExportContext } from "./context";
import type { PaginationResult } from "./layout";
import { footerCells, paginate } from "./paginator";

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

export const BrfExporter = {
  exportUnicode(view: DocumentView, ctx: ExportContext): string {
    const lines: string[] = [];
    pageRowTexts(paginate(view, ctx.translator, ctx.modules), ctx.translator).forEach((rows, i) => {
      if (i > 0) lines.push("\f");
      for (const r of rows) lines.push(r);
    });
    return lines.join("\r\n");
  },

  export(view: DocumentView, ctx: ExportContext, table: AsciiBrailleTable = CZECH_ASCII_TABLE): string {
    return brailleToAscii(BrfExporter.exportUnicode(view, ctx), table);
  },

  exportAsBytes(view: DocumentView, ctx: ExportContext, table: AsciiBrailleTable = CZECH_ASCII_TABLE): Uint8Array {
    return encodeAsciiBraille(BrfExporter.export(view, ctx, table), table);
  },
};
