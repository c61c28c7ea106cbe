// PEF 2008-1: the pages as Unicode braille rows in XML.
import type { DocumentView } from "../book";
import { BLANK_CELL } from "../braille";
import { pageRowTexts } from "./brf";
import type { ExportContext } from "./context";
import { paginate } from "./paginator";

const PEF_NAMESPACE = "http://www.daisy.org/ns/2008/pef";
const DC_NAMESPACE = "http://purl.org/dc/elements/1.1/";

export function escapeXml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&apos;");
}

/**
 * XML 1.0 forbids most C0 controls (a raw row may hold a form feed), lone
 * surrogates and U+FFFE/U+FFFF; a document holding one is not well-formed.
 * In a row such a character took one cell's width, so it becomes a blank cell.
 */
function xmlSafe(text: string, replacement: string): string {
  return text.replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, replacement);
}

const text = (s: string) => escapeXml(xmlSafe(s, " "));
const rowText = (s: string) => escapeXml(xmlSafe(s, BLANK_CELL));

function isoDate(d: Date): string {
  return d.toISOString().slice(0, 10);
}

export const PefExporter = {
  export(view: DocumentView, ctx: ExportContext): string {
    const result = paginate(view, ctx.translator, ctx.modules);
    const date = ctx.clock();
    const pages = pageRowTexts(result, ctx.translator).map((rows) => {
      const body = rows.length === 0 ? "" : rows.map((r) => `      <row>${rowText(r)}</row>`).join("\n");
      return `    <page>\n${body}\n    </page>`;
    });
    const author = view.author ? text(view.author) : "";
    return [
      '<?xml version="1.0" encoding="UTF-8"?>',
      `<pef version="2008-1" xmlns="${PEF_NAMESPACE}">`,
      "  <head>",
      `    <meta xmlns:dc="${DC_NAMESPACE}">`,
      `      <dc:title>${text(view.name)}</dc:title>`,
      `      <dc:creator>${author}</dc:creator>`,
      "      <dc:language>cs</dc:language>",
      `      <dc:date>${isoDate(date)}</dc:date>`,
      "      <dc:format>application/x-pef+xml</dc:format>",
      `      <dc:identifier>${pefIdentifier(view.name, date)}</dc:identifier>`,
      "    </meta>",
      "  </head>",
      "  <body>",
      `    <volume rows="${result.linesPerPage}" cols="${result.charsPerLine}" rowgap="0" duplex="true">`,
      "      <section>",
      pages.join("\n"),
      "      </section>",
      "    </volume>",
      "  </body>",
      "</pef>",
    ].join("\n");
  },
};

/** A stable identifier for one export: the title and the export time. */
function pefIdentifier(name: string, date: Date): string {
  let h = 0x811c9dc5;
  for (const unit of new TextEncoder().encode(name)) h = Math.imul(h ^ unit, 16777619) >>> 0;
  return `quillet-${h.toString(16).padStart(8, "0")}-${date.getTime()}`;
}
