// The emboss flow: a printer button asks for the printer's options, then the
// export scope goes to the printer as BRF text.
import { printSettings } from "../braille";
import type { Announce, Printer, PrinterDialogConfig, PrinterOptionValues } from "../host";
import { formatMessage } from "../i18n";
import { BrfExporter } from "./brf";
import { resolveExportScope } from "./compose";
import { askPrinterOptions } from "./PrinterOptionsDialog";
import { confirmUntranslatable, showFailure, type ExportHost, type ExportRequest } from "./runner";

export type EmbossHost = Pick<ExportHost, "dialogs">;

/** Shows the options dialog; the values, or null when the user cancelled. */
export type AskPrinterOptions = (config: PrinterDialogConfig, printerName: string) => Promise<PrinterOptionValues | null>;

const failed = (printer: string) => formatMessage("emboss.failed", "Failed to print: {printer}", { printer });

/** What a printer button does. */
export async function embossWith(
  host: EmbossHost,
  announce: Announce,
  printer: Printer,
  request: ExportRequest,
  ask: AskPrinterOptions = askPrinterOptions,
): Promise<void> {
  let config: PrinterDialogConfig | null | undefined;
  try {
    config = await printer.getDialogConfig?.();
  } catch (err) {
    // E.g. the ports could not be listed: say so rather than open nothing.
    await showFailure(host, announce, failed(printer.name), err);
    return;
  }
  if (!config) return sendToPrinter(host, announce, printer, {}, request);
  const values = await ask(config, printer.name);
  if (values !== null) await sendToPrinter(host, announce, printer, values, request);
}

/** The flow after the options dialog: scope, question, BRF text, print. */
export async function sendToPrinter(
  host: EmbossHost,
  announce: Announce,
  printer: Printer,
  options: PrinterOptionValues,
  request: ExportRequest,
): Promise<void> {
  const name = printer.name;
  try {
    const { doc } = resolveExportScope(request);
    if (doc.items.length === 0) {
      announce(formatMessage("emboss.nothing", "Nothing to print: the selected documents are empty"));
      return;
    }
    if (!(await confirmUntranslatable(host, doc, request))) {
      announce(formatMessage("emboss.cancelled", "Print cancelled"));
      return;
    }
    announce(formatMessage("emboss.sending", "Sending to {printer}…", { printer: name }));
    const table = printSettings.table;
    const brfContent = BrfExporter.export(doc, request, table);
    await printer.print({ brfContent, tableId: table.id, options });
    announce(formatMessage("emboss.sent", "Sent to {printer}", { printer: name }));
  } catch (err) {
    // The user hears which printer failed and sees why (the printers' messages are meant for them).
    await showFailure(host, announce, failed(name), err);
  }
}
