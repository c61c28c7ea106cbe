// The printer that hands the braille to the embosser maker's print tool.
import type { Printer, PrinterDialogConfig, PrintJob } from "../host";
import { formatMessage } from "../i18n";
import { encodeForPrinter } from "./encodeForPrinter";
import { codingField, runPrintCommand, StoredPrinterSettings } from "./printerSettings";

export const IBPRINT_SETTINGS_KEY = "braille-printer-ibprint";

export interface IbPrintDefaults {
  /** The print tool the host ships; the host starts no other, so it is no setting. */
  ibprintPath: string;
  embosserName: string;
  coding?: string;
}

type IbPrintSettings = { embosserName: string; coding: string };

/** The copies sent to the tool: null for one copy, which the tool takes by default. */
function printCopies(option: unknown, jobCopies: number | undefined): number | null {
  const typed = Number(option);
  const copies = typed === 0 || Number.isNaN(typed) ? (jobCopies ?? 1) : typed;
  return copies > 1 ? copies : null;
}

export class IbPrintPrinter implements Printer {
  readonly name = "Index Braille (ibPrint)";
  private readonly settings: StoredPrinterSettings<IbPrintSettings>;
  private readonly ibprintPath: string;

  constructor(defaults: IbPrintDefaults) {
    this.ibprintPath = defaults.ibprintPath;
    this.settings = new StoredPrinterSettings(IBPRINT_SETTINGS_KEY, {
      embosserName: defaults.embosserName,
      coding: defaults.coding ?? "",
    });
  }

  async getDialogConfig(): Promise<PrinterDialogConfig> {
    const s = this.settings.current;
    return {
      title: formatMessage("host.ibprint.title", "Print via Index Braille"),
      fields: [
        { name: "copies", label: formatMessage("host.print.copies", "Copies"), type: "number", defaultValue: 1, min: 1, max: 99 },
        {
          name: "embosserName",
          label: formatMessage("host.ibprint.embosser", "Embosser (CUPS printer name)"),
          type: "text",
          defaultValue: s.embosserName,
        },
        codingField(s.coding),
      ],
    };
  }

  async print(job: PrintJob): Promise<void> {
    const options = job.options ?? {};
    // Stored before anything can fail, so a failed print keeps what was typed.
    const s = this.settings.update(options);
    const bytes = encodeForPrinter(job, s.coding);
    await runPrintCommand("print_ibprint", {
      bytes,
      ibprintPath: this.ibprintPath,
      embosserName: s.embosserName,
      copies: printCopies(options.copies, job.copies),
    });
  }

  async isAvailable(): Promise<boolean> {
    return true;
  }
}
