// The one road from an export button to a file: resolve the scope, ask about
// untranslatable characters, produce the bytes, offer the save dialog and
// announce the outcome.
import { dataToTokens, tokensToText, type DocumentView, type Row } from "../book";
import { UNKNOWN_CELL, printSettings, rowTypeDisplayName, translatorDisplayName, type Translator } from "../braille";
import { mapHostError, type Announce, type FileFilter } from "../host";
import { formatMessage } from "../i18n";
import { BrfExporter } from "./brf";
import { resolveExportScope, type ExportSource } from "./compose";
import type { ExportContext } from "./context";
import { HtmlExporter } from "./html";
import { braillePdf, embossBundle } from "./pdfInWorker";
import { PefExporter } from "./pef";
import type { ModuleSource } from "./registries";

/** What the runner needs of the host adapter. */
export interface ExportHost {
  fileSystem: { saveFile(bytes: Uint8Array, defaultName: string, filters: FileFilter[]): Promise<string | null> };
  dialogs: { confirm(message: string, title: string): Promise<boolean>; alert(message: string, title: string): Promise<void> };
  loadFont(path: string): Promise<Uint8Array>;
}

export interface ExportSpec {
  label: string;
  ext: string;
  filter: FileFilter;
  produce(doc: DocumentView, ctx: ExportContext): Uint8Array | Promise<Uint8Array>;
}

/** One run of the export runner: what to export, and the context to export it with. */
export type ExportRequest = ExportContext & ExportSource;

export interface UntranslatableRow {
  /** Position in the view's items, from 1, separator rows included. */
  row: number;
  type: string;
  chars: string[];
}

const utf8 = (text: string) => new TextEncoder().encode(text);

function pdfExportSpec(host: Pick<ExportHost, "loadFont">): ExportSpec {
  return {
    label: "PDF",
    ext: "_braille.pdf",
    filter: { name: formatMessage("export.filter.pdf", "PDF Document"), extensions: ["pdf"] },
    produce: (doc, ctx) => braillePdf(doc, ctx, (path) => host.loadFont(path)),
  };
}

export function brfExportSpec(): ExportSpec {
  return {
    label: "BRF",
    ext: ".brf",
    filter: { name: formatMessage("export.filter.brf", "Braille Ready Format"), extensions: ["brf"] },
    produce: (doc, ctx) => BrfExporter.exportAsBytes(doc, ctx, printSettings.table),
  };
}

export function pefExportSpec(): ExportSpec {
  return {
    label: "PEF",
    ext: ".pef",
    filter: { name: formatMessage("export.filter.pef", "Portable Embosser Format"), extensions: ["pef"] },
    produce: (doc, ctx) => utf8(PefExporter.export(doc, ctx)),
  };
}

export function htmlExportSpec(): ExportSpec {
  return {
    label: "HTML",
    ext: ".html",
    filter: { name: formatMessage("export.filter.html", "Accessible HTML"), extensions: ["html"] },
    produce: (doc) => utf8(HtmlExporter.export(doc)),
  };
}

export function bundleExportSpec(host: Pick<ExportHost, "loadFont">): ExportSpec {
  return {
    label: formatMessage("export.bundleLabel", "PDF + NC bundle"),
    ext: "_bundle.zip",
    filter: { name: formatMessage("export.filter.zip", "ZIP Archive"), extensions: ["zip"] },
    produce: (doc, ctx) => embossBundle(doc, ctx, { flipX: printSettings.flipX.value }, (path) => host.loadFont(path)),
  };
}

function untranslatableRow(row: Row, index: number, view: DocumentView, translator: Translator, modules: ModuleSource): UntranslatableRow | null {
  if (!modules.has(row.type)) return null;
  if (!modules.get(row.type).getBraille(row.data, translator, view.layout.maxCharsPerLine).includes(UNKNOWN_CELL)) return null;
  const chars: string[] = [];
  if (translator.translateDetailed) {
    for (const u of translator.translateDetailed(tokensToText(dataToTokens(row.data))).unknown) {
      if (!chars.includes(u.char)) chars.push(u.char);
    }
  }
  return { row: index + 1, type: row.type, chars };
}

export function findUntranslatableRows(view: DocumentView, translator: Translator, modules: ModuleSource): UntranslatableRow[] {
  const reports: UntranslatableRow[] = [];
  view.items.forEach((row, i) => {
    const report = untranslatableRow(row, i, view, translator, modules);
    if (report) reports.push(report);
  });
  return reports;
}

/** How long the check of a big book works before it lets the window answer. */
const CHECK_SLICE_MS = 25;

/** `findUntranslatableRows` in slices, so checking thousands of rows does not freeze the window. */
async function findUntranslatableRowsInSlices(view: DocumentView, translator: Translator, modules: ModuleSource): Promise<UntranslatableRow[]> {
  const rows = [...view.items];
  const reports: UntranslatableRow[] = [];
  let sliceStart = performance.now();
  for (let i = 0; i < rows.length; i++) {
    const report = untranslatableRow(rows[i]!, i, view, translator, modules);
    if (report) reports.push(report);
    if (performance.now() - sliceStart > CHECK_SLICE_MS) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      sliceStart = performance.now();
    }
  }
  return reports;
}

export async function confirmUntranslatable(
  host: Pick<ExportHost, "dialogs">,
  view: DocumentView,
  ctx: Pick<ExportContext, "translator" | "modules">,
): Promise<boolean> {
  const { translator } = ctx;
  const reports = await findUntranslatableRowsInSlices(view, translator, ctx.modules);
  if (reports.length === 0) return true;
  const lines = reports.slice(0, 10).map((r) =>
    formatMessage("export.untranslatable.row", "Row {row} ({type}){chars}", {
      row: r.row,
      type: rowTypeDisplayName(r.type),
      chars: r.chars.length === 0 ? "" : " \u2014 " + r.chars.map((c) => `"${c}"`).join(" "),
    }),
  );
  if (reports.length > 10) {
    lines.push(formatMessage("export.untranslatable.more", "… and {count} more", { count: reports.length - 10 }));
  }
  const message = formatMessage(
    "export.untranslatable.message",
    "{count, plural, one {# row contains} other {# rows contain}} characters the {table} table cannot translate. They will come out as empty cells.\n\n{rows}\n\nExport anyway?",
    { count: reports.length, table: translatorDisplayName(translator), rows: lines.join("\n") },
  );
  return host.dialogs.confirm(message, formatMessage("export.untranslatable.title", "Untranslatable characters"));
}

/**
 * Tells a failure to everyone: the developer console gets the error, the
 * screen reader hears `what`, and a message box shows `what` with the reason.
 */
export async function showFailure(host: Pick<ExportHost, "dialogs">, announce: Announce, what: string, error: unknown): Promise<void> {
  console.error(error);
  announce(what);
  const reason = mapHostError(error).message.trim();
  await host.dialogs.alert(reason || what, what).catch((failure: unknown) => console.error("the failure could not be shown", failure));
}

export async function runExport(host: ExportHost, announce: Announce, format: ExportSpec, request: ExportRequest): Promise<void> {
  try {
    announce(formatMessage("export.generating", "Generating {label}…", { label: format.label }));
    const { doc, baseName } = resolveExportScope(request);
    if (doc.items.length === 0) {
      announce(formatMessage("export.nothing", "Nothing to export: the selected documents are empty"));
      return;
    }
    if (!(await confirmUntranslatable(host, doc, request))) {
      announce(formatMessage("export.cancelled", "Export cancelled"));
      return;
    }
    const ctx: ExportContext = { translator: request.translator, modules: request.modules, clock: request.clock };
    const bytes = await format.produce(doc, ctx);
    // Marks for the export benchmark, which leaves out the time spent in the save dialog.
    performance.mark("quillet:export-produced");
    const path = await host.fileSystem.saveFile(bytes, baseName + format.ext, [format.filter]);
    performance.mark("quillet:export-saved");
    // A cancelled save dialog is no failure: nothing more is said.
    if (path !== null && path !== undefined) {
      announce(formatMessage("export.done", "{label} exported successfully", { label: format.label }));
    }
  } catch (err) {
    await showFailure(host, announce, formatMessage("export.failed", "Failed to export {label}", { label: format.label }), err);
  }
}

export function exportPdf(host: ExportHost, announce: Announce, request: ExportRequest): Promise<void> {
  return runExport(host, announce, pdfExportSpec(host), request);
}
