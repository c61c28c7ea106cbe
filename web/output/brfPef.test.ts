import { readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { CZECH_ASCII_TABLE, NABCC_ASCII_TABLE } from "../braille";
import { BrfExporter } from "./brf";
import { PefExporter, escapeXml } from "./pef";
import { layout, row, toyContext, view } from "./fixtures.testing";
import { run, tempFile } from "./tools.testing";

const toy = toyContext();

const hex = (bytes: Uint8Array) => Array.from(bytes, (b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");
const fourLines = layout({ margins: [85, 20, 85, 20], maxCharsPerLine: 10 });

describe("BRF", () => {
  const v = view([row("raw", "⠁⠃⠉"), row("page-break", ""), row("raw", "⠿")]);
  it.each([
    ["Czech table, windows-1250", CZECH_ASCII_TABLE, "61 62 63 0D 0A 0C 0D 0A A7"],
    ["NABCC, ASCII", NABCC_ASCII_TABLE, "41 42 43 0D 0A 0C 0D 0A 3D"],
  ])("%s", (_name, table, bytes) => {
    expect(hex(BrfExporter.exportAsBytes(v, toy, table))).toBe(bytes);
  });

  it("pads a page with a footer up to the footer line, leaves others unpadded", () => {
    const text = BrfExporter.exportUnicode(
      view([row("raw", "⠁"), row("source-note", "ab"), row("page-break", ""), row("raw", "⠃")], { layout: fourLines }),
      toy,
    );
    // linesPerPage 4: three body lines plus the footer line.
    expect(text).toBe(["⠁", "", "", "⠁⠃⠀⠀⠀⠀⠀⠀⠼⠁", "\f", "⠃"].join("\r\n"));
  });

  it("puts the footer straight after a page overfilled by a moved heading", () => {
    const text = BrfExporter.exportUnicode(
      view([row("source-note", "a"), row("raw", "⠁⠁⠁⠁⠁⠁⠁⠁⠁⠁⠀⠁"), row("heading1", "⠓"), row("raw", "⠃⠃⠃⠃⠃⠃⠃⠃⠃⠃⠀⠉⠉⠉⠉⠉⠉⠉⠉⠉⠉⠀⠙"), row("source-note", "b")], { layout: fourLines }),
      toy,
    );
    const pages = text.split("\r\n\f\r\n").map((p) => p.split("\r\n"));
    expect(pages[0]).toEqual(["⠁⠁⠁⠁⠁⠁⠁⠁⠁⠁", "⠁", "", "⠁⠀⠀⠀⠀⠀⠀⠀⠼⠁"]);
    expect(pages[1]).toEqual(["⠓", "⠃⠃⠃⠃⠃⠃⠃⠃⠃⠃", "⠉⠉⠉⠉⠉⠉⠉⠉⠉⠉", "⠙", "⠃⠀⠀⠀⠀⠀⠀⠀⠼⠃"]);
  });

  it("maps unknown cells to ? and keeps passed-through characters", () => {
    expect(BrfExporter.export(view([row("raw", "⠁\uFFFDž")]), toy, CZECH_ASCII_TABLE)).toBe("a?ž");
    expect(hex(BrfExporter.exportAsBytes(view([row("raw", "ž")]), toy, NABCC_ASCII_TABLE))).toBe("3F");
  });
});

function pefSchema(): string {
  const jar = readdirSync("/usr/share/java").find((f) => /^brailleUtils-core.*\.jar$/.test(f));
  if (!jar) throw new Error("brailleUtils-core jar not installed");
  const dir = tempFile("x", "").replace(/\/x$/, "");
  run("unzip", ["-q", "-o", join("/usr/share/java", jar), "*pef-2008-1-full.rng", "-d", dir]);
  return join(dir, "org/daisy/braille/pef/resource-files/pef-2008-1-full.rng");
}

describe("PEF", () => {
  const fixed = toyContext(() => new Date(Date.UTC(2024, 1, 29, 23, 30)));

  it("writes the document line by line", () => {
    const xml = PefExporter.export(
      view([row("raw", "⠁"), row("source-note", "ab"), row("page-break", ""), row("page-break", ""), row("raw", "⠃")], {
        name: "Tom & Jerry's <1>",
        layout: fourLines,
      }),
      fixed,
    );
    expect(xml.split("\n")).toEqual([
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<pef version="2008-1" xmlns="http://www.daisy.org/ns/2008/pef">',
      "  <head>",
      '    <meta xmlns:dc="http://purl.org/dc/elements/1.1/">',
      "      <dc:title>Tom &amp; Jerry&apos;s &lt;1&gt;</dc:title>",
      "      <dc:creator></dc:creator>",
      "      <dc:language>cs</dc:language>",
      "      <dc:date>2024-02-29</dc:date>",
      "      <dc:format>application/x-pef+xml</dc:format>",
      expect.stringMatching(/^      <dc:identifier>quillet-[0-9a-f]{8}-1709249400000<\/dc:identifier>$/),
      "    </meta>",
      "  </head>",
      "  <body>",
      '    <volume rows="4" cols="10" rowgap="0" duplex="true">',
      "      <section>",
      "    <page>",
      "      <row>⠁</row>",
      "      <row></row>",
      "      <row></row>",
      "      <row>⠁⠃⠀⠀⠀⠀⠀⠀⠼⠁</row>",
      "    </page>",
      "    <page>",
      "",
      "    </page>",
      "    <page>",
      "      <row>⠃</row>",
      "    </page>",
      "      </section>",
      "    </volume>",
      "  </body>",
      "</pef>",
    ]);
  });

  it("is valid PEF 2008-1, also with an author and characters XML forbids", () => {
    const xml = PefExporter.export(view([row("raw", "⠁⠃\f⠉\u0000"), row("page-break", "")], { author: "A <b>", name: "N\u0001" }), toy);
    expect(xml).toContain("<dc:creator>A &lt;b&gt;</dc:creator>");
    expect(xml).not.toMatch(/[\u0000-\u0008\u000B\u000C\u000E-\u001F]/);
    const path = tempFile("book.pef", xml);
    expect(run("xmllint", ["--noout", "--relaxng", pefSchema(), path])).toBe("");
  });

  it("escapeXml escapes the ampersand first", () => {
    expect(escapeXml(`&lt; "a" 'b' <c>`)).toBe("&amp;lt; &quot;a&quot; &apos;b&apos; &lt;c&gt;");
  });
});
