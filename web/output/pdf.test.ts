import { afterEach, describe, expect, it, vi } from "vitest";
import { CzechTranslator } from "../braille";
import { BOLD_FONT_NAME, FONT_NAME, PdfBrush, PdfColor, PdfDocument, PdfFont, PdfPen, PdfRect, TextAlign, getFileCache, setFileCache } from "./pdf/layer";
import { PdfExporter } from "./pdfExport";
import { exportContext } from "./context";
import { layout, row, toyContext, view } from "./fixtures.testing";
import { nodeFontLoader, run, tempFile } from "./tools.testing";

const cz = new CzechTranslator();
const toy = toyContext();
const czech = exportContext(cz);
afterEach(() => {
  vi.restoreAllMocks();
});

describe("PDF drawing layer", () => {
  it("makes A4 pages in both orientations", async () => {
    const gen = await PdfDocument.create(1, true);
    gen.addPage();
    expect(gen.pages.map((p) => p.size).map((s) => [s.width.toFixed(2), s.height.toFixed(2)])).toEqual([
      ["841.89", "595.28"],
      ["595.28", "841.89"],
    ]);
    // The tree holds the first page's size; the second gives its own.
    const sizes = run("pdfinfo", ["-f", "1", "-l", "2", tempFile("sizes.pdf", await gen.save())]);
    expect(sizes).toMatch(/^Page +1 size: +841\.89 x 595\.276 pts/m);
    expect(sizes).toMatch(/^Page +2 size: +595\.276 x 841\.89 pts/m);
  });

  it("converts top-left coordinates for ellipses, rectangles, lines and aligned text", async () => {
    setFileCache({ loadFont: nodeFontLoader, loadArchive: async () => new Uint8Array() });
    const gen = await PdfDocument.create();
    await gen.initialize();
    const page = gen.addPage();
    const H = page.size.height;
    const y = (v: number) => String(Math.round((H - v) * 1000) / 1000);
    page.drawEllipse(null, PdfBrush.Black, new PdfRect(100 - 2, 50 - 2, 4, 4));
    page.drawRectangle(null, new PdfBrush(PdfColor.fromRgb(255, 0, 0, 0.5)), new PdfRect(10, 20, 30, 40));
    page.drawLine(new PdfPen(PdfColor.fromRgb(0, 0, 255), 2), { x: 1, y: 2 }, { x: 3, y: 4 });
    const font = gen.getFont(FONT_NAME);
    page.drawString("A", new PdfFont(FONT_NAME, 10), PdfBrush.Black, null, new PdfRect(30, 40, 17, 5), TextAlign.TopCenter);
    // Neither brush nor pen: nothing drawn.
    page.drawString("A", new PdfFont(FONT_NAME, 10), null, null, new PdfRect(0, 0, 1, 1), TextAlign.Center);
    const ops = page.contentText().split("\n");
    expect(ops).toHaveLength(4);
    // The circle is a shared filled shape placed at its centre.
    expect(ops[0]).toMatch(new RegExp(`^q 1 0 0 1 100 ${y(50)} cm /S-?\\d+ Do Q$`));
    expect(ops[1]).toMatch(new RegExp(`^q /GS-?\\d+ gs 1 0 0 rg 10 ${y(60)} 30 40 re f Q$`));
    expect(ops[2]).toBe(`q 0 0 1 RG 2 w 1 ${y(2)} m 3 ${y(4)} l S Q`);
    const [, x, base] = /Tf (\S+) (\S+) Td/.exec(ops[3])!;
    expect(Number(x)).toBeCloseTo(30 + (17 - font.widthOfTextAtSize("A", 10)) / 2, 2);
    expect(Number(base)).toBeCloseTo(H - (40 + font.heightAtSize(10, { descender: false })), 2);
    const bytes = await gen.save();
    expect(run("qpdf", ["--check", tempFile("layer.pdf", bytes)])).toContain("No syntax or stream encoding errors");
  });

  it("places recurring dot groups and letters as runs of relative moves", async () => {
    setFileCache({ loadFont: nodeFontLoader, loadArchive: async () => new Uint8Array() });
    const gen = await PdfDocument.create();
    await gen.initialize();
    const page = gen.addPage();
    const H = page.size.height;
    const cell = [new PdfRect(-1, -1, 2, 2), new PdfRect(-1, 9, 2, 2)];
    page.drawEllipseGroup(null, PdfBrush.Black, "cell-3", { x: 10, y: 20 }, cell);
    page.drawEllipseGroup(null, PdfBrush.Black, "cell-3", { x: 27.0085, y: 20 }, cell);
    page.drawEllipse(null, PdfBrush.Black, new PdfRect(49, 19, 2, 2));
    const font = new PdfFont(FONT_NAME, 10);
    page.drawString("A", font, PdfBrush.Black, null, new PdfRect(10, 40, 20, 5), TextAlign.TopLeft);
    page.drawString("B", font, PdfBrush.Black, null, new PdfRect(10, 60, 20, 5), TextAlign.TopLeft);
    const ops = page.contentText().split("\n");
    const y = String(Math.round((H - 20) * 1000) / 1000);
    expect(ops[0]).toMatch(new RegExp(`^q 1 0 0 1 10 ${y} cm (/S\\d+) Do 1 0 0 1 17.009 0 cm \\1 Do Q$`));
    expect(ops[1]).toMatch(/^q 1 0 0 1 50 \S+ cm \/S\d+ Do Q$/);
    expect(ops[2]).toMatch(/^q BT 0 0 0 rg \/F1 10 Tf 10 \S+ Td <\w+> Tj 0 -20 Td <\w+> Tj ET Q$/);
    expect(ops).toHaveLength(3);
    expect(run("qpdf", ["--check", tempFile("runs.pdf", await gen.save())])).toContain("No syntax or stream encoding errors");
  });

  it("writes moves in plain decimals of at most three places, without trailing zeros", async () => {
    const gen = await PdfDocument.create();
    const page = gen.addPage();
    const H = page.size.height;
    const dot = [new PdfRect(-1, -1, 2, 2)];
    for (const x of [0.0004, 1000.001, 999.95, 1000, 0.5, 7]) page.drawEllipseGroup(null, PdfBrush.Black, "dot", { x, y: H - 12.3456 }, dot);
    const moves = [...page.contentText().matchAll(/1 0 0 1 (\S+) (\S+) cm/g)].map((m) => [m[1], m[2]]);
    expect(moves).toEqual([
      ["0", "12.346"],
      ["1000.001", "0"],
      ["-0.051", "0"],
      ["0.05", "0"],
      ["-999.5", "0"],
      ["6.5", "0"],
    ]);
  });

  it("writes a page's drawing, however long, as one stream that inflates to it", async () => {
    const gen = await PdfDocument.create();
    const page = gen.addPage();
    // Well past the first buffer's 64 KiB, alternating forms so every dot starts a run.
    for (let i = 0; i < 6000; i++) {
      page.drawEllipseGroup(null, PdfBrush.Black, `cell-${i % 2}`, { x: (i % 40) * 6, y: Math.floor(i / 40) * 2 }, [new PdfRect(-1, -1, 2, 2)]);
    }
    page.drawRectangle(null, PdfBrush.Black, new PdfRect(1, 2, 3, 4));
    const text = page.contentText();
    expect(text.length).toBeGreaterThan(1 << 17);
    await page.flush();
    expect(page.contentText()).toBe("");
    expect(page.contents).toHaveLength(1);
    const path = tempFile("long.pdf", await gen.save());
    expect(run("qpdf", [`--show-object=${page.contents[0]}`, "--filtered-stream-data", path])).toBe(text);
  });

  it("writes Czech text that pdftotext reads back as it was drawn", async () => {
    setFileCache({ loadFont: nodeFontLoader, loadArchive: async () => new Uint8Array() });
    const gen = await PdfDocument.create();
    await gen.initialize();
    const page = gen.addPage();
    const lines = ["Příliš žluťoučký kůň úpěl ďábelské ódy.", "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY 1234"];
    lines.forEach((line, i) => {
      const font = new PdfFont(i === 0 ? FONT_NAME : BOLD_FONT_NAME, 12);
      page.drawString(line, font, PdfBrush.Black, null, new PdfRect(40, 40 + 30 * i, 500, 20), TextAlign.TopLeft);
    });
    const text = run("pdftotext", ["-raw", tempFile("czech.pdf", await gen.save()), "-"]);
    expect(text.split("\n").slice(0, 2)).toEqual(lines);
  });

  it("falls back to the standard fonts with a warning each when there is no file cache", async () => {
    setFileCache(null);
    expect(() => getFileCache()).toThrow("FileCache not set. Call setFileCache() before using PDF generation.");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const gen = await PdfDocument.create();
    await gen.initialize();
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      "Failed to load NotoSans font, falling back to Helvetica:",
      "Failed to load NotoSans-Bold font, falling back to HelveticaBold:",
    ]);
    expect(gen.getFont(BOLD_FONT_NAME).name).toBe("Helvetica-Bold");
    expect(() => gen.getFont("Nope")).toThrow("Font not found: Nope");
  });
});

describe("braille PDF", () => {
  const book = (over = {}) =>
    view(
      [row("heading1", "⠓⠑⠁⠙"), row("raw", "⠼⠁⠃⠀⠁"), row("hr", "⠤⠤⠤"), row("source-note", "abc"), row("page-break", ""), row("raw", "⠉⠙")],
      { name: "Čítanka", ...over },
    );

  it("has one A4 sheet per page, a sound structure, embedded fonts and stable bytes", async () => {
    const fixed = toyContext(() => new Date(Date.UTC(2024, 0, 2, 3, 4, 5)));
    const asked: string[] = [];
    const bytes = await PdfExporter.export(book(), fixed, (p) => (asked.push(p), nodeFontLoader(p)));
    // Only the two fonts the letters are set in.
    expect(asked).toEqual(["/font/NotoSans-Regular.ttf", "/font/NotoSans-Bold.ttf"]);
    const path = tempFile("book.pdf", bytes);
    const info = run("pdfinfo", [path]);
    expect(info).toMatch(/^Pages:\s+2$/m);
    expect(info).toMatch(/^Page size:\s+841\.89 x 595\.276 pts \(A4\)$/m);
    expect(info).toMatch(/^Title:\s+Čítanka$/m);
    expect(info).toMatch(/^CreationDate:.*2024/m);
    expect(run("qpdf", ["--check", path])).toContain("No syntax or stream encoding errors");
    const fonts = run("pdffonts", [path]).split("\n").slice(2).filter(Boolean);
    // Hints in regular and (under the heading) bold Noto Sans, embedded.
    expect(fonts.map((f) => f.split(/\s+/)[0].replace(/^[A-Z]{6}\+/, "")).sort()).toEqual(["NotoSans-Bold", "NotoSans-Regular"]);
    for (const f of fonts) expect(f).toMatch(/CID TrueType\s+Identity-H\s+yes /);
    expect(await PdfExporter.export(book(), fixed, nodeFontLoader)).toEqual(bytes);
  });

  it("shows Czech letters under their cells that pdftotext reads back", async () => {
    const text = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    const cells = [...text.toLowerCase()].map((ch) => cz.translate(ch)).join("");
    const bytes = await PdfExporter.export(view([row("raw", cells)]), czech, nodeFontLoader);
    const read = run("pdftotext", ["-raw", tempFile("hints.pdf", bytes), "-"]);
    expect(read.replace(/\s+/g, "")).toBe(text.toUpperCase().replace(/ /g, ""));
  });

  it("puts A5 pages on portrait A4 sheets", async () => {
    const bytes = await PdfExporter.export(book({ layout: layout({ pageSize: "A5", orientation: "portrait" }) }), toy, nodeFontLoader);
    expect(run("pdfinfo", [tempFile("a5.pdf", bytes)])).toMatch(/^Page size:\s+595\.276 x 841\.89 pts \(A4\)$/m);
  });

  it.each([
    ["unreadable", async (): Promise<Uint8Array> => Promise.reject(new Error("no font"))],
    ["broken", async () => new TextEncoder().encode("<html>not found</html>")],
  ])("with %s fonts still writes Latin hints, but fails on a hint outside Latin-1", async (_, broken) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const bytes = await PdfExporter.export(view([row("raw", "⠁⠃")]), czech, broken);
    expect(warn).toHaveBeenCalledTimes(2);
    expect(run("pdffonts", [tempFile("fallback.pdf", bytes)])).toContain("Helvetica");
    await expect(PdfExporter.export(view([row("raw", cz.translate("č"))]), czech, broken)).rejects.toThrow();
  });
});
