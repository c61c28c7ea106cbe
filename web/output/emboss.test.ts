import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { NABCC_ASCII_TABLE, printSettings, registerModules, registerTranslators, translatorRegistry } from "../braille";
import type { Printer, PrinterDialogConfig, PrintJob } from "../host";
import { localeSetting } from "../i18n";
import { BrfExporter } from "./brf";
import { resolveExportScope } from "./compose";
import { exportContext } from "./context";
import { embossWith, sendToPrinter, type AskPrinterOptions } from "./emboss";
import type { ExportRequest } from "./runner";
import { book, doc, row } from "./fixtures.testing";

beforeAll(() => {
  registerTranslators();
  registerModules();
  localeSetting.set("en");
});
afterEach(() => {
  printSettings.setTableId("cs");
  vi.restoreAllMocks();
});

const CONFIG: PrinterDialogConfig = { title: "T", fields: [{ name: "copies", label: "Copies", type: "number", defaultValue: 1 }] };

function setup(opts: { confirm?: boolean; config?: () => Promise<PrinterDialogConfig | undefined>; print?: (job: PrintJob) => Promise<void> } = {}) {
  const jobs: PrintJob[] = [];
  const printer: Printer = {
    name: "Box",
    getDialogConfig: opts.config,
    print: vi.fn(async (job: PrintJob) => {
      jobs.push(job);
      await opts.print?.(job);
    }),
    isAvailable: async () => true,
  };
  const alerts: [string, string][] = [];
  const host = {
    dialogs: {
      confirm: vi.fn(async (_message: string, _title: string) => opts.confirm ?? true),
      alert: async (message: string, title: string) => void alerts.push([message, title]),
    },
  };
  const said: string[] = [];
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  return { printer, host, jobs, said, alerts, error, announce: (m: string) => said.push(m) };
}

let request: ExportRequest;
const open = (...items: ReturnType<typeof row>[]) => {
  request = { ...exportContext(translatorRegistry.get("cs")), book: book([doc("d", "D", items)]), activeDocumentId: "d", scope: { kind: "book" } };
};

describe("sendToPrinter", () => {
  it("hands the scope's BRF text in the chosen table to the printer", async () => {
    open(row("text", "Ahoj"), row("page-break", ""), row("text", "svete"));
    printSettings.setTableId("nabcc");
    const t = setup();
    await sendToPrinter(t.host, t.announce, t.printer, { copies: 2 }, request);
    expect(t.said).toEqual(["Sending to Box…", "Sent to Box"]);
    expect(t.jobs).toHaveLength(1);
    expect(t.jobs[0]!.tableId).toBe("nabcc");
    expect(t.jobs[0]!.options).toEqual({ copies: 2 });
    expect(t.jobs[0]!.copies).toBeUndefined();
    expect(t.jobs[0]!.brfContent).toBe(BrfExporter.export(resolveExportScope(request).doc, request, NABCC_ASCII_TABLE));
    expect(t.jobs[0]!.brfContent).toContain("\r\n\f\r\n");
    expect(t.host.dialogs.confirm).not.toHaveBeenCalled();
  });

  it.each([
    ["an empty scope", [] as ReturnType<typeof row>[], true, ["Nothing to print: the selected documents are empty"]],
    ["a declined question", [row("text", "ß")], false, ["Print cancelled"]],
  ])("sends nothing for %s", async (_name, items, confirm, said) => {
    open(...items);
    const t = setup({ confirm });
    await sendToPrinter(t.host, t.announce, t.printer, {}, request);
    expect(t.said).toEqual(said);
    expect(t.printer.print).not.toHaveBeenCalled();
  });

  it("asks the untranslatable question of the exports and goes on when confirmed", async () => {
    open(row("text", "ß"));
    const t = setup();
    await sendToPrinter(t.host, t.announce, t.printer, {}, request);
    expect(t.host.dialogs.confirm.mock.calls[0]![0]).toMatch(/Export anyway\?$/);
    expect(t.said).toEqual(["Sending to Box…", "Sent to Box"]);
  });

  it("announces a failed print by the printer's name, shows it with the reason and logs the detail", async () => {
    open(row("text", "a"));
    const t = setup({ print: () => Promise.reject(new Error("Could not open the port (x)")) });
    await sendToPrinter(t.host, t.announce, t.printer, {}, request);
    expect(t.said).toEqual(["Sending to Box…", "Failed to print: Box"]);
    expect(t.alerts).toEqual([["Could not open the port (x)", "Failed to print: Box"]]);
    expect(t.error).toHaveBeenCalledWith(expect.objectContaining({ message: "Could not open the port (x)" }));
  });

  it("announces an error while writing the BRF text as a failed print", async () => {
    open(row("text", "a"));
    const t = setup();
    vi.spyOn(BrfExporter, "export").mockImplementation(() => {
      throw new Error("layout broke");
    });
    await sendToPrinter(t.host, t.announce, t.printer, {}, request);
    expect(t.said).toEqual(["Sending to Box…", "Failed to print: Box"]);
    expect(t.error).toHaveBeenCalledWith(expect.objectContaining({ message: "layout broke" }));
    expect(t.printer.print).not.toHaveBeenCalled();
  });
});

describe("embossWith", () => {
  it("opens the dialog titled by the configuration and subtitled by the printer, then prints its values", async () => {
    open(row("text", "a"));
    const t = setup({ config: async () => CONFIG });
    const ask = vi.fn<AskPrinterOptions>(async () => ({ copies: 3 }));
    await embossWith(t.host, t.announce, t.printer, request, ask);
    expect(ask).toHaveBeenCalledWith(CONFIG, "Box");
    expect(t.jobs[0]!.options).toEqual({ copies: 3 });
    expect(t.said).toEqual(["Sending to Box…", "Sent to Box"]);
  });

  it("does nothing when the dialog is cancelled", async () => {
    open(row("text", "a"));
    const t = setup({ config: async () => CONFIG });
    await embossWith(t.host, t.announce, t.printer, request, async () => null);
    expect([t.said, t.alerts]).toEqual([[], []]);
    expect(t.printer.print).not.toHaveBeenCalled();
  });

  it("prints with empty options when the printer has no dialog", async () => {
    open(row("text", "a"));
    for (const config of [undefined, async () => undefined]) {
      const t = setup({ config });
      const ask = vi.fn<AskPrinterOptions>();
      await embossWith(t.host, t.announce, t.printer, request, ask);
      expect(ask).not.toHaveBeenCalled();
      expect(t.jobs[0]!.options).toEqual({});
    }
  });

  it("announces a printer whose dialog cannot be prepared as a failed print", async () => {
    open(row("text", "a"));
    const t = setup({ config: () => Promise.reject("Command list_lpt_ports not found") });
    const ask = vi.fn<AskPrinterOptions>();
    await embossWith(t.host, t.announce, t.printer, request, ask);
    expect(t.said).toEqual(["Failed to print: Box"]);
    expect(t.alerts).toEqual([["Command list_lpt_ports not found", "Failed to print: Box"]]);
    expect(t.error).toHaveBeenCalledWith("Command list_lpt_ports not found");
    expect(ask).not.toHaveBeenCalled();
  });
});
