import { describe, expect, it } from "vitest";
import { EmbossBundleExporter, GcodeExporter, bundleEntryBase } from "./gcode";
import { layout, row, toyContext, view } from "./fixtures.testing";
import { nodeFontLoader, run, tempFile } from "./tools.testing";

const toy = toyContext();

describe("GcodeExporter", () => {
  it("writes one program per page byte for byte", () => {
    const v = view([row("raw", "⠃⠀⠁"), row("raw", "⠄"), row("source-note", "not punched")], { name: "Sheet" });
    const [program, ...rest] = GcodeExporter.exportPages(v, toy);
    expect(rest).toEqual([]);
    expect(program).toBe(
      [
        "; Quillet GRBL Export - Page 1",
        "; Document: Sheet",
        "; Mirrored horizontally for back-side punching",
        ";",
        "G21 ; mm",
        "G90 ; absolute coordinates",
        "G0 Z2.000 ; move to safe height",
        "F1000 ; travel feedrate",
        "",
        "G0 X-20.000 Y-20.000",
        "G1 Z-1.000 F200.0",
        "G0 Z2.000",
        "G0 X-20.000 Y-22.500",
        "G1 Z-1.000 F200.0",
        "G0 Z2.000",
        "G0 X-32.000 Y-20.000",
        "G1 Z-1.000 F200.0",
        "G0 Z2.000",
        "G0 X-20.000 Y-35.000",
        "G1 Z-1.000 F200.0",
        "G0 Z2.000",
        "",
        "G0 Z2.000",
        "G0 X0 Y0 ; return to start",
        "M2 ; end of program",
      ].join("\n"),
    );
  });

  it("without mirroring omits the comment and keeps X positive; honours the other options", () => {
    const [program] = GcodeExporter.exportPages(view([row("raw", "⠈")]), toy, { flipX: false, zDown: -0.5, feedRateZ: 150, offsetX: 10 });
    expect(program).not.toContain("Mirrored");
    expect(program).toContain("G0 X12.500 Y-20.000\nG1 Z-0.500 F150.0\n");
  });

  it("skips pages without blocks but keeps page numbers in the header", () => {
    const programs = GcodeExporter.exportPages(view([row("raw", "⠁"), row("page-break", ""), row("raw", ""), row("page-break", ""), row("raw", "⠀\uFFFD⣀x")]), toy);
    expect(programs.map((p) => p.split("\n")[0])).toEqual(["; Quillet GRBL Export - Page 1", "; Quillet GRBL Export - Page 3"]);
    // U+FFFD, dots 7-8 only and passed-through characters punch nothing.
    expect(programs[1]).not.toMatch(/^G1/m);
  });

  it("keeps control characters of the name out of the comment line", () => {
    const [program] = GcodeExporter.exportPages(view([row("raw", "⠁")], { name: "Evil\nG0 Z-50\r\u0085M3" }), toy);
    const lines = program.split("\n");
    expect(lines[1]).toBe("; Document: Evil G0 Z-50  M3");
    expect(lines.filter((l) => l.includes("Z-50"))).toHaveLength(1);
  });
});

describe("EmbossBundleExporter", () => {
  it.each([
    ["Sbírka 1/2", "Sb_rka_1_2"],
    ["", "document"],
    ["a-b_c9", "a-b_c9"],
  ])("entry base of %j is %s", (name, base) => {
    expect(bundleEntryBase(name)).toBe(base);
  });

  it("zips the PDF and the page programs in order, with the clock's times", async () => {
    const fixed = toyContext(() => new Date(2024, 4, 6, 7, 8, 10));
    const v = view([row("raw", "⠁"), row("page-break", ""), row("raw", ""), row("page-break", ""), row("raw", "⠃"), row("page-break", ""), row("raw", "⠉")], {
      name: "Sbírka 1/2",
      layout: layout(),
    });
    const zip = await EmbossBundleExporter.export(v, fixed, { flipX: false }, nodeFontLoader);
    const path = tempFile("bundle.zip", zip);
    expect(run("unzip", ["-Z1", path]).trim().split("\n")).toEqual([
      "Sb_rka_1_2_braille.pdf",
      "Sb_rka_1_2_page_1.nc",
      "Sb_rka_1_2_page_2.nc",
      "Sb_rka_1_2_page_3.nc",
    ]);
    expect(run("unzip", ["-p", path, "Sb_rka_1_2_page_2.nc"]).split("\n")[0]).toBe("; Quillet GRBL Export - Page 3");
    expect(run("unzip", ["-Z", "-T", path])).toContain("20240506.070810");
    expect(run("unzip", ["-tq", path])).toContain("No errors");
    const again = await EmbossBundleExporter.export(v, fixed, { flipX: false }, nodeFontLoader);
    expect(again).toEqual(zip);
  });
});
