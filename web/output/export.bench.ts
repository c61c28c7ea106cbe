import { bench, describe } from "vitest";
import { registerModules, registerTranslators, translatorRegistry, CZECH_ASCII_TABLE } from "../braille";
import type { Row } from "../book";
import { benchRows, benchView, paragraphRows } from "./benchBooks.testing";
import { BrfExporter } from "./brf";
import { exportContext } from "./context";
import { Paginator, paginate } from "./paginator";
import { PdfExporter } from "./pdfExport";
import { nodeFontLoader } from "./tools.testing";

registerTranslators();
registerModules();
const cs = translatorRegistry.get("cs");
const rows = benchRows(10_000);
const book = benchView(rows);
const pageCount = paginate(book, cs).pages.length;

// Rows for about 100 pages of the same mix.
const hundred = benchView(rows.slice(0, Math.round((rows.length * 100) / pageCount)));

/** Cold and warm builds of a book; each warm edit is undone by the next run. */
function paginationBenches(title: string, rows: Row[]): void {
  const view = benchView(rows);
  const pages = paginate(view, cs).pages.length;
  describe(`${title}, ${rows.length.toLocaleString("en")} rows (${pages} pages)`, () => {
    bench("Paginator.build cold", () => {
      new Paginator().build(view, cs);
    });

    const warm = new Paginator();
    let previous = warm.build(view, cs);
    let newPages = 0;
    const warmBench = (name: string, edit: (odd: boolean) => void) => {
      let runs = 0;
      bench(
        `Paginator.build warm, ${name}`,
        () => {
          edit(++runs % 2 === 1);
          const next = warm.build(view, cs);
          newPages = next.pages.filter((p, k) => p !== previous.pages[k]).length;
          previous = next;
        },
        {
          teardown: () => {
            if (runs % 2 === 1) {
              edit(false);
              previous = warm.build(view, cs);
            }
            runs = 0;
            console.log(`${title}, warm ${name}: ${newPages} page object(s) new of ${previous.pages.length}`);
          },
        },
      );
    };
    const middle = rows.length >> 1;
    const text = rows[middle + 1].data;
    warmBench("one row's text edited", (odd) => {
      rows[middle + 1] = { ...rows[middle + 1], data: odd ? text.replace(/\.$/, "!") : text };
    });
    warmBench("one row doubled in length and back", (odd) => {
      rows[middle + 1] = { ...rows[middle + 1], data: odd ? `${text} ${text}` : text };
    });
    const inserted: Row = { id: "bench-inserted", type: "text", data: text };
    warmBench("a row inserted and removed", (odd) => {
      if (odd) rows.splice(middle, 0, inserted);
      else rows.splice(middle, 1);
    });
  });
}

paginationBenches("pagination, short rows", rows);
paginationBenches("pagination, paragraphs", paragraphRows(10_000));

describe("exports", () => {
  bench(`BRF of the whole book (${pageCount} pages)`, () => {
    BrfExporter.exportAsBytes(book, exportContext(cs), CZECH_ASCII_TABLE);
  });

  let size = 0;
  let rssBefore = 0;
  bench(
    `PDF of ${paginate(hundred, cs).pages.length} pages`,
    async () => {
      size = (await PdfExporter.export(hundred, exportContext(cs), nodeFontLoader)).length;
    },
    {
      iterations: 3,
      time: 0,
      setup: () => {
        rssBefore = process.resourceUsage().maxRSS;
      },
      teardown: () => {
        // Peak RSS only grows: its rise over the PDF runs bounds what the export added.
        const rise = (process.resourceUsage().maxRSS - rssBefore) / 1024;
        console.log(`PDF: ${(size / 1024).toFixed(0)} KiB; peak RSS rose by ${rise.toFixed(0)} MiB (to ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MiB)`);
      },
    },
  );
});
