// The braille PDF's bytes for a fixed book, pinned: the writer's work on
// memory and speed must not change a single byte of what it writes.
import { createHash } from "node:crypto";
import { beforeAll, expect, it } from "vitest";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import { benchRows, benchView } from "./benchBooks.testing";
import { exportContext } from "./context";
import { PdfExporter } from "./pdfExport";
import { row } from "./fixtures.testing";
import { nodeFontLoader, run, tempFile } from "./tools.testing";

beforeAll(() => {
  registerTranslators();
  registerModules();
});

it("writes the same bytes for a book of headings, text, math, numbers, a rule and footers", async () => {
  const ctx = exportContext(translatorRegistry.get("cs"), { clock: () => new Date(Date.UTC(2024, 0, 2, 3, 4, 5)) });
  const rows = benchRows(700);
  // A source note gives every page after it a footer; a rule and a third-level heading their own shapes.
  rows.splice(300, 0, row("source-note", "Čítanka 3"), row("hr", ""), row("heading3", "Příliš žluťoučký kůň"), row("raw", "⠼⠁⠃⠀⠁⣿⠀x"));
  const bytes = await PdfExporter.export(benchView(rows), ctx, nodeFontLoader);
  const path = tempFile("pinned.pdf", bytes);
  expect(run("pdfinfo", [path])).toMatch(/^Pages:\s+46$/m);
  expect(run("qpdf", ["--check", path])).toContain("No syntax or stream encoding errors");
  expect(createHash("sha256").update(bytes).digest("hex")).toBe("955bed0080f8a79e5fc0806b7ab6ab4d48ee49e7a4a8c9b69754385f9c49ed1c");
});
