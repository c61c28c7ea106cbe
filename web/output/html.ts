// Accessible HTML: the rows' print text as one self-contained web page.
import { dataToTokens, tokensToText, type DocumentView, type Row } from "../book";
import { formatMessage, localeSetting } from "../i18n";

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&apos;");
}

/**
 * Stored text; the token form is shown with its controls named in brackets.
 * Plain text that starts with the token prefix is stored in token form too,
 * so that form is always decoded, never shown as its list.
 */
function storedText(data: string): string {
  if (!data.startsWith("TE1")) return data;
  return dataToTokens(data)
    .map((t) => (t.type === "char" ? t.character : t.control === "fill-blank" ? "█" : `[${t.control}]`))
    .join("");
}

function rowElement(row: Row): string {
  const D = escapeHtml(tokensToText(dataToTokens(row.data)));
  const S = escapeHtml(storedText(row.data));
  switch (row.type) {
    case "heading1":
      return `<h2 class="document-heading-1">${D}</h2>`;
    case "heading2":
      return `<h3 class="document-heading-2">${D}</h3>`;
    case "heading3":
      return `<h4 class="document-heading-3">${D}</h4>`;
    case "text":
    case "phonetics":
      return `<p>${D}</p>`;
    case "hr":
      return `<hr aria-hidden="true">`;
    case "page-break":
      return `<div class="page-break" role="separator" aria-label="${formatMessage("html.pageBreak", "Page break")}"></div>`;
    case "source-note":
      return `<aside class="source-note" aria-label="${formatMessage("module.sourceNote", "Source Note")}"><p>${D}</p></aside>`;
    // A label on a <pre> is only announced when the element has a role.
    case "latex":
    case "math":
      return `<pre class="math-block" role="group" aria-label="${formatMessage("html.math", "Mathematical notation")}"><code>${S}</code></pre>`;
    case "raw":
      return `<pre class="raw-braille" role="group" aria-label="${formatMessage("html.raw", "Braille notation")}"><code>${S}</code></pre>`;
    default:
      return `<div class="item-${escapeHtml(row.type)}">${D !== "" ? D : S}</div>`;
  }
}

const STYLE = [
  ":root {",
  "  --bg-color: #ffffff;",
  "  --text-color: #1a1a1a;",
  "  --accent-color: #0056b4;",
  "  --secondary-text: #666666;",
  "  --border-color: #eeeeee;",
  "}",
  "body {",
  '  font-family: system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, Helvetica, Arial, sans-serif;',
  "  line-height: 1.6;",
  "  color: var(--text-color);",
  "  background-color: var(--bg-color);",
  "  max-width: 50rem;",
  "  margin: 0 auto;",
  "  padding: 2rem 1.5rem;",
  "  word-wrap: break-word;",
  "}",
  "header {",
  "  margin-bottom: 3rem;",
  "  border-bottom: 3px solid var(--accent-color);",
  "  padding-bottom: 1rem;",
  "}",
  "h1 {",
  "  margin: 0;",
  "  font-size: 2.25rem;",
  "  color: var(--accent-color);",
  "}",
  ".metadata {",
  "  margin-top: 0.5rem;",
  "  color: var(--secondary-text);",
  "  font-size: 1.1rem;",
  "}",
  "main {",
  "  margin-bottom: 4rem;",
  "}",
  "h2, h3, h4 {",
  "  margin-top: 2rem;",
  "  margin-bottom: 1rem;",
  "}",
  "h2 {",
  "  font-size: 1.75rem;",
  "  border-bottom: 1px solid var(--border-color);",
  "  padding-bottom: 0.3rem;",
  "}",
  "h3 {",
  "  font-size: 1.4rem;",
  "}",
  "h4 {",
  "  font-size: 1.2rem;",
  "}",
  "p {",
  "  margin: 1rem 0;",
  "}",
  ".source-note {",
  "  margin: 2rem 0;",
  "  padding: 1rem;",
  "  background-color: #f9f9f9;",
  "  border-left: 4px solid var(--accent-color);",
  "  font-style: italic;",
  "}",
  ".page-break {",
  "  margin: 4rem 0;",
  "  border: 0;",
  "  height: 1px;",
  "  background-image: linear-gradient(to right, transparent, #ccc, transparent);",
  "  text-align: center;",
  "  overflow: visible;",
  "}",
  ".page-break::after {",
  '  content: "STRANA";',
  "  background: var(--bg-color);",
  "  padding: 0 0.75rem;",
  "  position: relative;",
  "  top: -0.7rem;",
  "  color: #999;",
  "  font-size: 0.8rem;",
  "  letter-spacing: 0.2rem;",
  "}",
  "pre {",
  "  background: #f4f4f4;",
  "  padding: 1rem;",
  "  overflow-x: auto;",
  "  border-radius: 4px;",
  "}",
  "@media (prefers-color-scheme: dark) {",
  "  :root {",
  "    --bg-color: #1a1a1a;",
  "    --text-color: #e0e0e0;",
  "    --accent-color: #4a9eff;",
  "    --secondary-text: #aaaaaa;",
  "    --border-color: #333333;",
  "  }",
  "  .source-note {",
  "    background-color: #252525;",
  "  }",
  "  pre {",
  "    background: #2d2d2d;",
  "  }",
  "}",
  "@media print {",
  "  body {",
  "    max-width: none;",
  "    padding: 0;",
  "  }",
  "  .page-break {",
  "    page-break-after: always;",
  "    visibility: hidden;",
  "    height: 0;",
  "    margin: 0;",
  "  }",
  "}",
];

export const HtmlExporter = {
  export(view: DocumentView): string {
    const name = escapeHtml(view.name);
    const meta = view.author ? `<span>Autor: ${escapeHtml(view.author)}</span>` : "";
    return [
      "<!DOCTYPE html>",
      `<html lang="${localeSetting.locale.value}">`,
      "<head>",
      '  <meta charset="UTF-8">',
      '  <meta name="viewport" content="width=device-width, initial-scale=1.0">',
      `  <title>${name}</title>`,
      "  <style>",
      ...STYLE.map((l) => "    " + l),
      "  </style>",
      "</head>",
      "<body>",
      "  <header>",
      `    <h1>${name}</h1>`,
      '    <div class="metadata">',
      "      " + meta,
      "    </div>",
      "  </header>",
      "  <main>",
      "    " + view.items.map(rowElement).join("\n"),
      "  </main>",
      "  <footer>",
      `    <p><small>${formatMessage("html.footer", "Exported from Quillet")}</small></p>`,
      "  </footer>",
      "</body>",
      "</html>",
    ].join("\n");
  },
};
