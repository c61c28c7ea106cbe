import { afterEach, describe, expect, it } from "vitest";
import { formatMessage, localeSetting } from "../i18n";
import { HtmlExporter, escapeHtml } from "./html";
import { row, view } from "./fixtures.testing";
import { run, tempFile } from "./tools.testing";

afterEach(() => localeSetting.set("auto"));

const tokens = (...parts: (string | { control: string })[]) =>
  "TE1" + JSON.stringify(parts.flatMap((p): object[] => (typeof p === "string" ? Array.from(p, (c) => ({ type: "char", character: c })) : [{ type: "control", control: p.control }])));

/** The lines of <main> without their leading blanks. */
function mainLines(html: string): string[] {
  const lines = html.split("\n");
  return lines.slice(lines.indexOf("  <main>") + 1, lines.indexOf("  </main>")).map((l) => l.trimStart());
}

describe("HtmlExporter", () => {
  it("writes each row type as its element, escaping book text", () => {
    localeSetting.set("en");
    const html = HtmlExporter.export(
      view([
        row("heading1", tokens("Title ", { control: "bold-start" }, "one")),
        row("heading2", "Sub"),
        row("heading3", "Minor"),
        row("text", "a < b & c"),
        row("phonetics", tokens("gap ", { control: "fill-blank" })),
        row("hr", ""),
        row("page-break", ""),
        row("source-note", "p. 12"),
        row("math", tokens("x", { control: "fraction-start" }, "2")),
        row("latex", "\\frac{1}{2}"),
        row("latex", tokens("TE1 x")),
        row("raw", "⠁⠃"),
        row("chemistry", "H2O"),
        row("music", ""),
        row("text", ""),
      ]),
    );
    expect(mainLines(html)).toEqual([
      '<h2 class="document-heading-1">Title one</h2>',
      '<h3 class="document-heading-2">Sub</h3>',
      '<h4 class="document-heading-3">Minor</h4>',
      "<p>a &lt; b &amp; c</p>",
      "<p>gap █</p>",
      '<hr aria-hidden="true">',
      '<div class="page-break" role="separator" aria-label="Page break"></div>',
      '<aside class="source-note" aria-label="Source Note"><p>p. 12</p></aside>',
      '<pre class="math-block" role="group" aria-label="Mathematical notation"><code>x[fraction-start]2</code></pre>',
      '<pre class="math-block" role="group" aria-label="Mathematical notation"><code>\\frac{1}{2}</code></pre>',
      '<pre class="math-block" role="group" aria-label="Mathematical notation"><code>TE1 x</code></pre>',
      '<pre class="raw-braille" role="group" aria-label="Braille notation"><code>⠁⠃</code></pre>',
      '<div class="item-chemistry">H2O</div>',
      '<div class="item-music"></div>',
      "<p></p>",
    ]);
    // Only the first row element is indented.
    expect(html).toContain('  <main>\n    <h2 class="document-heading-1">');
  });

  it("writes the head, header and footer, with the author only when there is one", () => {
    localeSetting.set("en");
    const withAuthor = HtmlExporter.export(view([row("text", "x")], { name: "R&D <1>", author: "Jan \"J\" Novák" }));
    expect(withAuthor).toMatch(/^<!DOCTYPE html>\n<html lang="en">\n<head>\n  <meta charset="UTF-8">\n/);
    expect(withAuthor).toContain("  <title>R&amp;D &lt;1&gt;</title>\n");
    expect(withAuthor).toContain('    <div class="metadata">\n      <span>Autor: Jan &quot;J&quot; Novák</span>\n    </div>');
    expect(withAuthor).toContain("    <p><small>Exported from Quillet</small></p>");
    expect(withAuthor.endsWith("</body>\n</html>")).toBe(true);
    const without = HtmlExporter.export(view([row("text", "x")]));
    expect(without).toContain('    <div class="metadata">\n      \n    </div>');
  });

  it("follows the interface language, not the translator", () => {
    localeSetting.set("cs");
    const html = HtmlExporter.export(view([row("text", "x")]));
    expect(html).toContain('<html lang="cs">');
    expect(html).toContain(`<p><small>${formatMessage("html.footer", "Exported from Quillet")}</small></p>`);
  });

  it("passes html-validate", () => {
    localeSetting.set("en");
    const html = HtmlExporter.export(
      view(
        [row("heading1", "Kapitola"), row("text", "Text & <tag>"), row("hr", ""), row("page-break", ""), row("source-note", "str. 3"), row("math", "1+1"), row("raw", "⠁"), row("chemistry", "H2O")],
        { name: "Čítanka", author: "Autor" },
      ),
    );
    const path = tempFile("book.html", html);
    expect(run(new URL("../node_modules/.bin/html-validate", import.meta.url).pathname, [path])).toBe("");
  });

  it("escapeHtml escapes the five characters, ampersand first", () => {
    expect(escapeHtml(`&amp; <"'>`)).toBe("&amp;amp; &lt;&quot;&apos;&gt;");
  });
});
