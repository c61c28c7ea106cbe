// @vitest-environment happy-dom
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { CZECH_ASCII_TABLE, NABCC_ASCII_TABLE } from "../braille";
import { setBridge } from "../framework";
import type { PrintJob } from "../host";
import { localeSetting } from "../i18n";
import { encodeForPrinter } from "./encodeForPrinter";
import { IbPrintPrinter, IBPRINT_SETTINGS_KEY } from "./ibprintPrinter";
import { LptPrinter, LPT_SETTINGS_KEY } from "./lptPrinter";

const IB_DEFAULTS = { ibprintPath: "quillet-print", embosserName: "Index Braille Box V4" };

/** 64 items: the blank as the code 32, then the letters A… as codes. */
const coding = (items = Array.from({ length: 64 }, (_, i) => (i === 0 ? "32" : String(64 + i)))) => items.join(",");

const job = (over: Partial<PrintJob> = {}): PrintJob => ({ brfContent: "a", tableId: "cs", options: {}, ...over });

// A stand-in for the native side: records each command and answers from a table.
let calls: { cmd: string; args: Record<string, unknown> }[];
let answers: Record<string, { ok: unknown } | { error: string }>;
beforeEach(() => {
  localStorage.clear();
  calls = [];
  answers = {};
  const answer = async ({ cmd, args }: { cmd: string; args: Record<string, unknown> }) => {
    calls.push({ cmd, args });
    return answers[cmd] ?? { ok: null };
  };
  setBridge({ post: answer, send: answer, setEventSink: () => {} });
});
afterEach(() => setBridge(undefined));
beforeAll(() => localeSetting.set("en"));

describe("encodeForPrinter", () => {
  const cs = CZECH_ASCII_TABLE.chars;

  it("recodes table characters and keeps form feeds and line ends", () => {
    const text = cs[0] + cs[1] + "\r\n\f\r\n" + cs[2] + cs[0];
    expect([...encodeForPrinter(job({ brfContent: text }), coding())]).toEqual([32, 65, 13, 10, 12, 13, 10, 66, 32]);
    // Surrounding blanks of the whole coding and of a code item do not matter.
    const spaced = coding(Array.from({ length: 64 }, (_, i) => (i === 1 ? " 90 " : i === 0 ? "32" : "x")));
    expect([...encodeForPrinter(job({ brfContent: cs[1] + cs[5] }), `  ${spaced}\n`)]).toEqual([90, 120]);
  });

  it("writes the table's text unchanged without a coding", () => {
    expect([...encodeForPrinter(job({ brfContent: "§a\f" }), "  ")]).toEqual([0xa7, 97, 12]);
  });

  it.each([
    ["63 items", coding().split(",").slice(1).join(","), "Embosser coding must have 64 comma-separated items"],
    ["65 items", coding() + ",1", "Embosser coding must have 64 comma-separated items"],
    ["a letter item with a blank", coding().replace(",66,", ", b,"), "Embosser coding item 3 (“ b”) is neither one character nor a decimal character code"],
    ["a code beyond Unicode", coding().replace(",66,", ",1114112,"), "Embosser coding item 3 (“1114112”) is neither one character nor a decimal character code"],
    ["a sign", coding().replace(",66,", ",-5,"), "Embosser coding item 3 (“-5”) is neither one character nor a decimal character code"],
  ])("refuses %s", (_name, text, message) => {
    expect(() => encodeForPrinter(job(), text)).toThrow(message);
  });

  it("keeps explicit codes: 07 is U+0007, 7 the digit, an empty item drops the character", () => {
    const items = coding().split(",");
    items[1] = "07";
    items[2] = "7";
    items[3] = "";
    expect([...encodeForPrinter(job({ brfContent: cs[1] + cs[2] + cs[3] }), items.join(","))]).toEqual([7, 55]);
  });

  it("writes byte 63 for every code point from 128 on with NABCC", () => {
    const text = "AB\u00e9\u20ac\u{1f600}\u0080\r\n";
    expect([...encodeForPrinter(job({ brfContent: text, tableId: "nabcc" }), "")]).toEqual([65, 66, 63, 63, 63, 63, 13, 10]);
    const toAccent = coding(Array.from({ length: 64 }, (_, i) => (i === 1 ? "233" : "x")));
    expect([...encodeForPrinter(job({ brfContent: NABCC_ASCII_TABLE.chars[1]!, tableId: "nabcc" }), toAccent)]).toEqual([63]);
  });
});

describe("IbPrintPrinter", () => {
  // The host starts only the print tool it ships: there is no path to choose.
  it("offers copies 1 and the stored embosser and coding, and no tool path", async () => {
    localStorage.setItem(IBPRINT_SETTINGS_KEY, JSON.stringify({ ibprintPath: "/opt/tool", embosserName: "Box", coding: "c" }));
    const config = await new IbPrintPrinter(IB_DEFAULTS).getDialogConfig();
    expect(config.title).toBe("Print via Index Braille");
    expect(config.fields.map((f) => [f.name, f.type, f.defaultValue])).toEqual([
      ["copies", "number", 1],
      ["embosserName", "text", "Box"],
      ["coding", "text", "c"],
    ]);
    expect(config.fields[0]).toMatchObject({ label: "Copies", min: 1, max: 99 });
  });

  it.each([
    ["numbers", { ibprintPath: 5, embosserName: 7, coding: 1 }],
    ["null", { ibprintPath: null, embosserName: null, coding: null }],
    ["arrays", { ibprintPath: ["/x"], embosserName: [], coding: [","] }],
    ["objects", { ibprintPath: {}, embosserName: { a: "b" }, coding: {} }],
  ])("falls back to each default when the stored field holds %s", async (_name, stored) => {
    localStorage.setItem(IBPRINT_SETTINGS_KEY, JSON.stringify(stored));
    const config = await new IbPrintPrinter(IB_DEFAULTS).getDialogConfig();
    expect(config.fields.slice(1).map((f) => f.defaultValue)).toEqual(["Index Braille Box V4", ""]);
  });

  it("keeps the intact fields of a partly wrong stored object", async () => {
    localStorage.setItem(IBPRINT_SETTINGS_KEY, JSON.stringify({ embosserName: "Box", coding: null }));
    const config = await new IbPrintPrinter(IB_DEFAULTS).getDialogConfig();
    expect(config.fields.slice(1).map((f) => f.defaultValue)).toEqual(["Box", ""]);
  });

  it.each([
    ["1", { copies: 1 }, undefined, null],
    ["3", { copies: 3 }, undefined, 3],
    ["a cleared field (0)", { copies: 0 }, undefined, null],
    ["no dialog and job copies 4", {}, 4, 4],
    ["a cleared field and job copies 2", { copies: 0 }, 2, 2],
  ])("copies %s", async (_name, options, jobCopies, sent) => {
    await new IbPrintPrinter(IB_DEFAULTS).print(job({ options, copies: jobCopies }));
    expect(calls).toHaveLength(1);
    expect(calls[0]!.args.copies).toBe(sent);
  });

  it("sends the bytes to the shipped tool with the dialog's values and remembers them", async () => {
    // A tool path stored by an earlier version, or slipped into the options, is not sent.
    localStorage.setItem(IBPRINT_SETTINGS_KEY, JSON.stringify({ ibprintPath: "/opt/tool", embosserName: "Box" }));
    const printer = new IbPrintPrinter(IB_DEFAULTS);
    await printer.print(job({ brfContent: "ab\r\n", options: { copies: 2, ibprintPath: "/bin/tool", embosserName: "Queue 2", coding: "" } }));
    expect(calls[0]!.cmd).toBe("print_ibprint");
    expect(calls[0]!.args).toEqual({ bytes: new Uint8Array([97, 98, 13, 10]), ibprintPath: "quillet-print", embosserName: "Queue 2", copies: 2 });
    expect(JSON.parse(localStorage.getItem(IBPRINT_SETTINGS_KEY)!)).toEqual({ embosserName: "Queue 2", coding: "" });
    // The next dialog offers what was used, on a printer made afresh too.
    expect((await new IbPrintPrinter(IB_DEFAULTS).getDialogConfig()).fields[1]!.defaultValue).toBe("Queue 2");
  });

  it("stores an invalid coding, then fails with the coding's message and sends nothing", async () => {
    const printer = new IbPrintPrinter(IB_DEFAULTS);
    await expect(printer.print(job({ options: { coding: "1,2,3" } }))).rejects.toThrow("Embosser coding must have 64 comma-separated items");
    expect(calls).toEqual([]);
    expect(JSON.parse(localStorage.getItem(IBPRINT_SETTINGS_KEY)!).coding).toBe("1,2,3");
  });

  it.each([
    [
      "ibprint_launch_failed: /opt/quillet/quillet-print — No such file or directory (os error 2)",
      "Could not start the print tool: /opt/quillet/quillet-print — No such file or directory (os error 2)",
    ],
    // The tool started and CUPS turned the job down: the printer name is what to check.
    [
      "print_refused: lp: The printer or class does not exist.",
      "The print system refused the job. Check the embosser's printer name in the print dialog. Reason: lp: The printer or class does not exist.",
    ],
    ["print_tool_refused: /bin/sh", "Only the print tool shipped with the application is started, not “/bin/sh”."],
  ])("fails with the localised message of %j", async (failure, message) => {
    answers.print_ibprint = { error: failure };
    await expect(new IbPrintPrinter(IB_DEFAULTS).print(job())).rejects.toThrow(message);
  });

  it("says in Czech that the print system refused the job", async () => {
    localeSetting.set("cs");
    answers.print_ibprint = { error: "print_refused: lp: The printer or class does not exist." };
    try {
      await expect(new IbPrintPrinter(IB_DEFAULTS).print(job())).rejects.toThrow(
        "Tiskový systém úlohu odmítl. Zkontrolujte v dialogu tisku název reliéfní tiskárny. Důvod: lp: The printer or class does not exist.",
      );
    } finally {
      localeSetting.set("en");
    }
  });
});

describe("LptPrinter", () => {
  it("preselects the stored port when listed, else the first listed port", async () => {
    answers.list_lpt_ports = { ok: ["LPT1", "LPT2"] };
    localStorage.setItem(LPT_SETTINGS_KEY, JSON.stringify({ port: "LPT3", coding: "k" }));
    const config = await new LptPrinter({ port: "LPT1" }).getDialogConfig();
    expect(config.title).toBe("Print to LPT port");
    expect(config.fields[0]).toEqual({
      name: "port",
      label: "Port",
      type: "select",
      defaultValue: "LPT1",
      options: [
        { value: "LPT1", label: "LPT1" },
        { value: "LPT2", label: "LPT2" },
      ],
    });
    expect(config.fields[1]).toMatchObject({ name: "coding", defaultValue: "k" });
    localStorage.setItem(LPT_SETTINGS_KEY, JSON.stringify({ port: "LPT2" }));
    expect((await new LptPrinter({ port: "LPT1" }).getDialogConfig()).fields[0]!.defaultValue).toBe("LPT2");
  });

  it.each([
    ["a failure text", { error: "port listing failed" }],
    ["no list", { ok: null }],
    ["an empty list", { ok: [] }],
    ["a list of numbers", { ok: [1, 2] }],
  ])("refuses to offer a dialog when the ports come back as %s", async (_name, answer) => {
    answers.list_lpt_ports = answer;
    await expect(new LptPrinter({ port: "LPT1" }).getDialogConfig()).rejects.toBeDefined();
  });

  it("writes to the chosen port, remembers it and maps port failures", async () => {
    const printer = new LptPrinter({ port: "LPT1" });
    expect(printer.name).toBe("Parallel port (LPT)");
    await printer.print(job({ options: { port: "/dev/lp1", coding: "" } }));
    expect(calls[0]).toEqual({ cmd: "print_lpt", args: { bytes: new Uint8Array([97]), port: "/dev/lp1" } });
    expect(JSON.parse(localStorage.getItem(LPT_SETTINGS_KEY)!)).toEqual({ port: "/dev/lp1", coding: "" });
    answers.print_lpt = { error: "port_open_failed: /dev/lp1 — Permission denied (os error 13)" };
    await expect(printer.print(job())).rejects.toThrow("Could not open the port (/dev/lp1 — Permission denied (os error 13))");
    expect(calls[1]!.args.port).toBe("/dev/lp1");
  });
});
