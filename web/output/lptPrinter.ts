// The printer that writes the braille straight to a parallel port.
import { loadFramework, type Printer, type PrinterDialogConfig, type PrintJob } from "../host";
import { formatMessage } from "../i18n";
import { encodeForPrinter } from "./encodeForPrinter";
import { codingField, runPrintCommand, StoredPrinterSettings } from "./printerSettings";

export const LPT_SETTINGS_KEY = "braille-printer-lpt";

export interface LptDefaults {
  port: string;
  coding?: string;
}

type LptSettings = { port: string; coding: string };

async function listPorts(): Promise<string[]> {
  const { invoke } = await loadFramework();
  const ports = await invoke<unknown>("list_lpt_ports");
  if (!Array.isArray(ports) || ports.length === 0 || !ports.every((p) => typeof p === "string")) {
    throw new Error("list_lpt_ports answered no list of ports: " + JSON.stringify(ports));
  }
  return ports as string[];
}

export class LptPrinter implements Printer {
  private readonly settings: StoredPrinterSettings<LptSettings>;

  constructor(defaults: LptDefaults) {
    this.settings = new StoredPrinterSettings(LPT_SETTINGS_KEY, { port: defaults.port, coding: defaults.coding ?? "" });
  }

  get name(): string {
    return formatMessage("host.lpt", "Parallel port (LPT)");
  }

  async getDialogConfig(): Promise<PrinterDialogConfig> {
    const ports = await listPorts();
    const s = this.settings.current;
    return {
      title: formatMessage("host.lpt.title", "Print to LPT port"),
      fields: [
        {
          name: "port",
          label: formatMessage("host.lpt.port", "Port"),
          type: "select",
          defaultValue: ports.includes(s.port) ? s.port : ports[0],
          options: ports.map((p) => ({ value: p, label: p })),
        },
        codingField(s.coding),
      ],
    };
  }

  async print(job: PrintJob): Promise<void> {
    const s = this.settings.update(job.options ?? {});
    const bytes = encodeForPrinter(job, s.coding);
    await runPrintCommand("print_lpt", { bytes, port: s.port });
  }

  async isAvailable(): Promise<boolean> {
    return true;
  }
}
