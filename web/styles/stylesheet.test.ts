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
  it.each([
    // Page frame
    [".braille-editor__workspace", "min-height", "0"],
    [".braille-editor__workspace", "overflow", "hidden"],
    [".braille-editor__main", "min-width", "0"],
    [".skip-link", "left", "-9999px"],
    [".skip-link:focus", "left", "8px"],
    [".sr-announce", "width", "1px"],
    // Ribbon: the tab strip on its own shade, the panel on the ribbon's chrome
    [".ribbon", "background", "#f5f5f5"],
    [".ribbon__tabs", "background", "#ededed"],
    [".ribbon__panel--active", "height", "96px"],
    [".ribbon__panel--active", "padding", "8px 16px"],
    [".ribbon__panel--active", "background", undefined],
    [".ribbon-btn", "min-width", "40px"],
    [".ribbon-btn:disabled", "opacity", "0.4"],
    // Dock and panels
    [".panel-dock__header", "height", "28px"],
    [".panel-dock__header", "background", "#ebebeb"],
    [".panel-dock__tab", "padding", "0 2px 0 8px"],
    [".panel-dock__tab--active", "border-bottom-color", "#0078d4"],
    [".panel-dock__more", "min-width", "24px"],
    [".panel-dock__menu", "min-width", "180px"],
    [".panel-dock__menu", "z-index", "20"],
    [".panel-dock__move", "width", "28px"],
    [".panel-dock__tab-close", "width", "18px"],
    [".panel-resize", "width", "6px"],
    [".panel-resize", "cursor", "col-resize"],
    ["body.is-resizing-panel", "cursor", "col-resize !important"],
    [".doc-tree__toolbar button:disabled", "opacity", "0.35"],
    [".doc-tree__rename", "border", "1px solid #0078d4"],
    [".outline__row--page", "letter-spacing", "0.04em"],
    // Modal dialog frame
    [".print-dialog", "padding", "24px"],
    [".print-dialog", "max-width", "min(560px, 90vw)"],
    [".print-dialog::backdrop", "background", "rgb(0 0 0 / 35%)"],
    [".print-dialog__btn--ok:hover", "background", "#006bc2"],
  ])("%s { %s: %s }", (selector, property, value) => {
    expect(valueOf(selector, property)).toBe(value);
  });

  it.each([
    // The ribbon's group rows, captions and icons as the ribbon widgets draw them
    [".ribbon-group__buttons", "display", "flex"],
    [".ribbon-group__buttons--wrap", "max-width", "260px"],
    [".ribbon-group__buttons--wrap", "max-height", "62px"],
    [".ribbon-group--vertical .ribbon-group__buttons", "flex-direction", "column"],
    [".ribbon-label", "font-size", "0.65rem"],
    [".ribbon-label", "text-transform", "uppercase"],
    [".ribbon-btn > .icon", "width", "18px"],
    [".ribbon__tab--active", "border-bottom-color", "#0078d4"],
    [".ribbon__tab--contextual.ribbon__tab--active", "border-bottom-color", "#c77d00"],
    // The symbol palette: a backdrop holding a box 12% from the top
    [".palette__backdrop", "position", "fixed"],
    [".palette__backdrop", "background", "rgb(0 0 0 / 25%)"],
    [".palette__backdrop", "z-index", "1000"],
    [".palette__backdrop > .palette", "top", "12vh"],
    [".palette__backdrop > .palette", "bottom", "auto"],
    [".palette__backdrop > .palette", "width", "min(520px, 92vw)"],
    [".palette__backdrop > .palette", "max-height", "70vh"],
    [".palette__backdrop > .palette", "background", "#fff"],
    [".palette__input", "font-size", "15px"],
    [".palette__glyph--ctrl", "font-size", "11px"],
  ])("the editor's classes: %s { %s: %s }", (selector, property, value) => {
    expect(valueOf(selector, property)).toBe(value);
  });

  it.each([
    // Modifiers that the panels and dialogs set by name
    [".source--drag-over", "outline", "2px dashed #0078d4"],
    [".source--drag-over", "outline-offset", "-4px"],
    [".pages-panel__count--stale::after", "content", '" …"'],
    [".import-dialog__drop", "inset", "12px"],
    [".import-dialog__drop", "border", "3px dashed #0078d4"],
    [".import-dialog__drop", "font-size", "18px"],
    [".assistant", "flex-direction", "column"],
  ])("named modifiers and blocks: %s { %s: %s }", (selector, property, value) => {
    expect(valueOf(selector, property)).toBe(value);
  });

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
