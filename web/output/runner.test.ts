import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { ModuleRegistry, registerModules, registerTranslators, translatorRegistry } from "../braille";
import { localeSetting } from "../i18n";
import { exportContext } from "./context";
import { brfExportSpec, confirmUntranslatable, exportPdf, findUntranslatableRows, htmlExportSpec, runExport, type ExportRequest, type ExportSpec } from "./runner";
import { book, doc, row, view } from "./fixtures.testing";
import { nodeFontLoader } from "./tools.testing";

beforeAll(() => {
  registerTranslators();
  registerModules();
  localeSetting.set("en");
});
afterEach(() => {
  vi.restoreAllMocks();
});

const ctx = (id: string) => exportContext(translatorRegistry.get(id));

function fakeHost(opts: { confirm?: boolean; path?: string | null; writeFailure?: unknown } = {}) {
  const saved: [Uint8Array, string, unknown][] = [];
  const questions: [string, string][] = [];
  const alerts: [string, string][] = [];
  const host = {
    fileSystem: {
      saveFile: vi.fn(async (bytes: Uint8Array, name: string, filters: unknown) => {
        if (opts.writeFailure !== undefined) throw opts.writeFailure;
        saved.push([bytes, name, filters]);
        return opts.path === undefined ? "/out/" + name : opts.path;
      }),
    },
    dialogs: {
      confirm: vi.fn(async (message: string, title: string) => {
        questions.push([message, title]);
        return opts.confirm ?? true;
      }),
      alert: vi.fn(async (message: string, title: string) => void alerts.push([message, title])),
    },
    loadFont: nodeFontLoader,
  };
  const said: string[] = [];
  return { host, saved, questions, alerts, said, announce: (m: string) => said.push(m) };
}

const open = (...items: ReturnType<typeof row>[]): ExportRequest => ({
  ...ctx("cs"),
  book: book([doc("d", "D", items)], { name: "Kniha 1" }),
  activeDocumentId: "d",
  scope: { kind: "book" },
});

describe("runExport", () => {
  it("produces, saves under the base name and announces success", async () => {
    const request = open(row("text", "Ahoj"), row("page-break", ""), row("raw", "⠿"));
    const t = fakeHost();
    await runExport(t.host, t.announce, brfExportSpec(), request);
    expect(t.said).toEqual(["Generating BRF…", "BRF exported successfully"]);
    expect(t.questions).toEqual([]);
    const [bytes, name, filters] = t.saved[0];
    expect(name).toBe("Kniha_1.brf");
    expect(filters).toEqual([{ name: "Braille Ready Format", extensions: ["brf"] }]);
    expect(Array.from(bytes.slice(-4))).toEqual([0x0c, 0x0d, 0x0a, 0xa7]);
  });

  it.each([
    ["empty scope", [] as ReturnType<typeof row>[], {}, ["Generating HTML…", "Nothing to export: the selected documents are empty"]],
    ["cancelled save dialog", [row("text", "x")], { path: null }, ["Generating HTML…"]],
    ["declined question", [row("text", "ß")], { confirm: false }, ["Generating HTML…", "Export cancelled"]],
  ])("%s", async (_name, items, opts, said) => {
    const t = fakeHost(opts);
    await runExport(t.host, t.announce, htmlExportSpec(), open(...items));
    expect(t.said).toEqual(said);
    expect(t.alerts).toEqual([]);
    if (said.length > 1) expect(t.host.fileSystem.saveFile).not.toHaveBeenCalled();
  });

  it("logs a failure to produce, announces it by label, shows it with its reason and opens no save dialog", async () => {
    const request = open(row("text", "x"));
    const t = fakeHost();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing: ExportSpec = { label: "PDF", ext: ".pdf", filter: { name: "P", extensions: ["pdf"] }, produce: () => Promise.reject(new Error("font broke")) };
    await runExport(t.host, t.announce, failing, request);
    expect(t.said).toEqual(["Generating PDF…", "Failed to export PDF"]);
    expect(t.alerts).toEqual([["font broke", "Failed to export PDF"]]);
    expect(error).toHaveBeenCalledWith(expect.objectContaining({ message: "font broke" }));
    expect(t.host.fileSystem.saveFile).not.toHaveBeenCalled();
  });

  it.each([
    ["the host's failure text", "file_write_failed: /out/x.brf — No space left on device (os error 28)", "Could not write the file: /out/x.brf — No space left on device (os error 28)"],
    ["an error without words", new Error(""), "Failed to export BRF"],
  ])("shows a failed write with %s", async (_name, failure, shown) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const t = fakeHost({ writeFailure: failure });
    await runExport(t.host, t.announce, brfExportSpec(), open(row("text", "x")));
    expect(t.said).toEqual(["Generating BRF…", "Failed to export BRF"]);
    expect(t.alerts).toEqual([[shown, "Failed to export BRF"]]);
  });

  it("exportPdf writes a PDF through the host's font loader", async () => {
    const t = fakeHost();
    await exportPdf(t.host, t.announce, open(row("text", "Ahoj")));
    expect(t.said).toEqual(["Generating PDF…", "PDF exported successfully"]);
    expect(t.saved[0][1]).toBe("Kniha_1_braille.pdf");
    expect(new TextDecoder().decode(t.saved[0][0].slice(0, 5))).toBe("%PDF-");
  });
});

describe("untranslatable characters", () => {
  it("reports rows by position with their distinct characters", () => {
    const cs = translatorRegistry.get("cs");
    const v = view([row("text", "ß a ß ø"), row("page-break", ""), row("mystery", "\uFFFD"), row("raw", "⠁"), row("heading1", "ø")]);
    expect(findUntranslatableRows(v, cs, ModuleRegistry)).toEqual([
      { row: 1, type: "text", chars: ["ß", "ø"] },
      { row: 5, type: "heading1", chars: ["ø"] },
    ]);
  });

  it("asks once, listing ten rows and the rest as a count", async () => {
    const t = fakeHost({ confirm: true });
    const rows = Array.from({ length: 12 }, (_, i) => row(i === 0 ? "heading2" : "text", i === 0 ? "ß ø" : "ø"));
    expect(await confirmUntranslatable(t.host, view(rows), ctx("cs"))).toBe(true);
    const [message, title] = t.questions[0];
    expect(title).toBe("Untranslatable characters");
    const lines = message.split("\n");
    expect(lines[0]).toBe("12 rows contain characters the Czech Braille table cannot translate. They will come out as empty cells.");
    expect(lines[2]).toBe('Row 1 (Heading 2) — "ß" "ø"');
    expect(lines[11]).toBe('Row 10 (Text) — "ø"');
    expect(lines.slice(12)).toEqual(["… and 2 more", "", "Export anyway?"]);
  });

  it("says one row in the singular and never asks for a per-character translator", async () => {
    const t = fakeHost({ confirm: false });
    expect(await confirmUntranslatable(t.host, view([row("text", "ß")]), ctx("en"))).toBe(true);
    expect(t.questions).toEqual([]);
    expect(await confirmUntranslatable(t.host, view([row("text", "ß")]), ctx("cs"))).toBe(false);
    expect(t.questions[0][0]).toMatch(/^1 row contains characters/);
  });
});
