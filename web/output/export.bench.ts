import { bench, describe } from "vitest";
import { registerModules, registerTranslators, translatorRegistry, CZECH_ASCII_TABLE } from "../braille";
import { benchRows, benchView } from "./benchBook";
import { BrfExporter } from "./brf";
import { exportContext } from "./context";
import { Paginator, paginate } from "./paginator";
import { PdfExporter } from "./pdfExport";
import { nodeFontLoader } from "./testTools";

registerTranslators();
registerModules();
const cs = translatorRegistry.get("cs");
const rows = benchRows(10_000);
const book = benchView(rows);
const pageCount = paginate(book, cs).pages.length;

// Rows for about 100 pages of the same mix.
const hundred = benchView(rows.slice(0, Math.round((rows.length * 100) / pageCount)));

describe(`pagination, 10,000 rows (${pageCount} pages)`, () => {
  bench("Paginator.build cold", () => {
    new Paginator().build(book, cs);
  });

  const warm = new Paginator();
  let previous = warm.build(book, cs);
  let flip = 0;
  let newPages = 0;
  bench(
    "Paginator.build warm after editing one row",
    () => {
      const i = 5001;
      rows[i] = { ...rows[i], data: rows[i].data.replace(/\.$|!$/, ++flip % 2 ? "!" : ".") };
      const next = warm.build(book, cs);
      newPages = next.pages.filter((p, k) => p !== previous.pages[k]).length;
      previous = next;
    },
    {
      teardown: () => {
        console.log(`warm build: ${newPages} page object(s) new of ${previous.pages.length}`);
      },
    },
  );
});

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
