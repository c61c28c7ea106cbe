import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

interface Rule {
  media: string;
  selectors: string[];
  declarations: Map<string, string>;
}

/** The style rules of the stylesheet and its imports, with the media block each sits in. */
function parseStylesheet(file: string): Rule[] {
  const text = readFileSync(resolve(__dirname, file), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");
  const rules: Rule[] = [];
  for (const [, imported] of text.matchAll(/@import\s+"([^"]+)";/g)) rules.push(...parseStylesheet(imported));
  const walk = (body: string, media: string) => {
    let at = 0;
    while (at < body.length) {
      const open = body.indexOf("{", at);
      if (open < 0) break;
      const prelude = body.slice(at, open).replace(/@import[^;]*;/g, "").trim();
      let depth = 1;
      let close = open + 1;
      for (; close < body.length && depth > 0; close++) {
        if (body[close] === "{") depth++;
        else if (body[close] === "}") depth--;
      }
      const inner = body.slice(open + 1, close - 1);
      if (prelude.startsWith("@media")) walk(inner, prelude);
      else if (!prelude.startsWith("@")) {
        const declarations = new Map<string, string>();
        for (const part of inner.split(";")) {
          const colon = part.indexOf(":");
          if (colon > 0) declarations.set(part.slice(0, colon).trim(), part.slice(colon + 1).trim());
        }
        rules.push({ media, selectors: prelude.split(",").map((s) => s.trim().replace(/\s+/g, " ")), declarations });
      }
      at = close;
    }
  };
  walk(text, "");
  return rules;
}

const rules = parseStylesheet("index.css");
const variables = rules.find((r) => r.selectors.includes(":root"))!.declarations;

/** The value the last rule for exactly this selector gives the property, variables resolved. */
function valueOf(selector: string, property: string, media = ""): string | undefined {
  let value: string | undefined;
  for (const rule of rules) {
    if (rule.media === media && rule.selectors.includes(selector) && rule.declarations.has(property)) {
      value = rule.declarations.get(property);
    }
  }
  return value?.replace(/var\((--[\w-]+)\)/g, (_, name: string) => variables.get(name) ?? name);
}

describe("stylesheet", () => {
  it("prints text and braille side by side on A4 without the chrome", () => {
    const print = "@media print";
    const hidden = rules.filter((r) => r.media === print && r.declarations.get("display") === "none !important");
    const hiddenSelectors = hidden.flatMap((r) => r.selectors);
    for (const selector of [".braille-editor__ribbon", ".panel-dock", ".skip-link", ".panel-resize", ".comment-circle", "dialog"]) {
      expect(hiddenSelectors).toContain(selector);
    }
    expect(valueOf(".editor-row__cell--content", "width", print)).toBe("50%");
    expect(valueOf(".editor-row", "break-inside", print)).toBe("avoid");
  });

  it("grows ribbon buttons for coarse pointers and stops motion when asked", () => {
    expect(valueOf(".ribbon-btn", "min-width", "@media (pointer: coarse)")).toBe("48px");
    expect(valueOf(".ribbon-btn", "min-height", "@media (pointer: coarse)")).toBe("44px");
    expect(valueOf(".assistant__spinner", "animation", "@media (prefers-reduced-motion: reduce)")).toBe("none !important");
  });
});
