// BRF: the pages as lines of cells in an ASCII braille table.
import type { DocumentView } from "../book";
import { CZECH_ASCII_TABLE, brailleToAscii, encodeAsciiBraille, type AsciiBrailleTable, type Translator } from "../braille";
import type { PaginationResult } from "./layout";
import { footerCells, paginate } from "./paginator";
import { resolveTranslator } from "./registries";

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
  exportUnicode(view: DocumentView, translatorId = "cs"): string {
    const translator = resolveTranslator(translatorId);
    const lines: string[] = [];
    pageRowTexts(paginate(view, translator), translator).forEach((rows, i) => {
      if (i > 0) lines.push("\f");
      for (const r of rows) lines.push(r);
    });
    return lines.join("\r\n");
  },

  export(view: DocumentView, translatorId = "cs", table: AsciiBrailleTable = CZECH_ASCII_TABLE): string {
    return brailleToAscii(BrfExporter.exportUnicode(view, translatorId), table);
  },

  exportAsBytes(view: DocumentView, translatorId = "cs", table: AsciiBrailleTable = CZECH_ASCII_TABLE): Uint8Array {
    return encodeAsciiBraille(BrfExporter.export(view, translatorId, table), table);
  },
};
