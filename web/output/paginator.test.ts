import { describe, expect, it } from "vitest";
import type { Row } from "../book";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import type { PaginationResult } from "./layout";
import { Paginator, footerCells, paginate } from "./paginator";
import type { ModuleSource } from "./registries";
import { layout, row, toyTranslator, view } from "./testFixtures";

// Three body lines of ten cells per page.
const small = layout({ margins: [90, 20, 90, 20], maxCharsPerLine: 10 });
const A = "⠁";

/** Page contents as "id:lineCount" per block, footer as "|footer". */
function shape(result: PaginationResult): string[] {
  return result.pages.map((p) =>
    [...p.blocks.map((b) => `${b.itemId}${b.headingLevel ? "#" : ""}:${b.lines.length}`), ...(p.footer !== undefined ? [`|${p.footer}`] : [])].join(" "),
  );
}

function lay(items: Row[], l = small) {
  return paginate(view(items, { layout: l }), toyTranslator);
}

/** A raw row of n lines (n words that each fill a line). */
function rawLines(id: string, n: number, type = "raw"): Row {
  return row(type, Array.from({ length: n }, () => A.repeat(10)).join("⠀"), id);
}

describe("pagination", () => {
  it("fills pages line by line and splits long rows", () => {
    const r = lay([rawLines("a", 2), rawLines("b", 3), rawLines("c", 1)]);
    expect(shape(r)).toEqual(["a:2 b:1", "b:2 c:1"]);
    expect(r.charsPerLine).toBe(10);
    expect(r.linesPerPage).toBe(3);
  });

  it("handles page breaks: leading, doubled and trailing", () => {
    const pb = (id: string) => row("page-break", "", id);
    expect(shape(lay([pb("p0"), rawLines("a", 1), pb("p1"), pb("p2"), rawLines("b", 1), pb("p3")]))).toEqual(["", "a:1", "", "b:1"]);
  });

  it("keeps at least one page and drops a trailing page holding only a footer", () => {
    expect(shape(lay([]))).toEqual([""]);
    expect(shape(lay([rawLines("a", 1), row("page-break", ""), row("source-note", "late")]))).toEqual(["a:1"]);
  });

  it("puts the last source note of a page in its footer and reserves the footer line", () => {
    const r = lay([row("source-note", "first"), row("source-note", "TE1" + JSON.stringify([{ type: "char", character: "x" }, { type: "control", control: "fill-blank" }])), rawLines("a", 3), row("source-note", "second")]);
    expect(r.linesPerPage).toBe(3);
    expect(shape(r)).toEqual(["a:2 |x█", "a:1 |second"]);
  });

  it("lays out the data of rows whose type has no module, and drops empty braille", () => {
    const r = lay([row("mystery", "⠁⠃", "m"), row("raw", "", "e"), row("raw", "⠀⠀", "blank")]);
    expect(shape(r)).toEqual(["m:1 blank:1"]);
    expect(r.pages[0].blocks[0].lines[0].chars).toEqual(["⠁", "⠃"]);
  });

  it("splits braille at line feeds; two line feeds leave an empty line", () => {
    const r = lay([row("raw", "⠁\n\n⠃", "a")]);
    expect(r.pages[0].blocks[0].lines.map((l) => l.chars.join(""))).toEqual(["⠁", "", "⠃"]);
  });

  it("never splits a heading and starts a new page for one that does not fit", () => {
    expect(shape(lay([rawLines("a", 1), rawLines("h", 3, "heading2")]))).toEqual(["a:1", "h#:3"]);
    // Longer than a page at the top of an empty page: overfills it.
    expect(shape(lay([rawLines("h", 5, "heading1"), rawLines("b", 1)]))).toEqual(["h#:5", "b:1"]);
  });

  it("moves a heading that ends a page to the next page when text starts there", () => {
    expect(shape(lay([rawLines("a", 2), rawLines("h", 1, "heading1"), rawLines("b", 2)]))).toEqual(["a:2", "h#:1 b:2"]);
    // A page whose only block is a heading keeps it.
    expect(shape(lay([rawLines("h", 3, "heading1"), rawLines("b", 1)]))).toEqual(["h#:3", "b:1"]);
    // Of two headings ending a page only the last moves.
    expect(shape(lay([rawLines("a", 1), rawLines("h1", 1, "heading1"), rawLines("h2", 1, "heading2"), rawLines("b", 1)]))).toEqual([
      "a:1 h1#:1",
      "h2#:1 b:1",
    ]);
  });

  it("with one line of room and a source note, puts each body line on its own page", () => {
    const tiny = layout({ margins: [100, 20, 100, 20], maxCharsPerLine: 10 });
    const r = lay([row("source-note", "n"), rawLines("a", 2)], tiny);
    expect(r.linesPerPage).toBe(1);
    expect(shape(r)).toEqual(["|n", "a:1", "a:1"]);
  });

  it("takes braille from the registered module with the line length", () => {
    const calls: unknown[] = [];
    const modules: ModuleSource = {
      has: (t) => t === "text",
      get: () => ({
        getBraille: (data, tr, n) => {
          calls.push([data, tr.id, n]);
          return tr.translate(data);
        },
      }),
    };
    const r = paginate(view([row("text", "ab cd", "t")], { layout: small }), toyTranslator, modules);
    expect(r.pages[0].blocks[0].lines[0].chars.join("")).toBe("⠁⠃⠀⠉⠙");
    expect(calls).toEqual([["ab cd", "toy", 10]]);
  });
});

describe("Paginator reuse", () => {
  const counting = () => {
    let count = 0;
    const modules: ModuleSource = {
      has: () => true,
      get: () => ({
        getBraille: (data) => {
          count++;
          return data;
        },
      }),
    };
    return { modules, count: () => count };
  };

  it("returns the same page objects for the same input and translates nothing again", () => {
    const m = counting();
    const p = new Paginator(m.modules);
    const v = view([rawLines("a", 3), rawLines("b", 3), rawLines("c", 3)], { layout: small });
    const first = p.build(v, toyTranslator);
    const translated = m.count();
    const second = p.build(v, toyTranslator);
    expect(m.count()).toBe(translated);
    second.pages.forEach((page, i) => expect(page).toBe(first.pages[i]));
  });

  it("after editing one row returns new objects only for its page, reusing equal lines", () => {
    const m = counting();
    const p = new Paginator(m.modules);
    const items = [rawLines("a", 3), rawLines("b", 3), rawLines("c", 3)];
    const v = view(items, { layout: small });
    const first = p.build(v, toyTranslator);
    items[1] = { ...items[1], data: items[1].data.replace(/⠁$/, "⠃") };
    const before = m.count();
    const second = p.build(v, toyTranslator);
    expect(m.count()).toBe(before + 1);
    expect(second.pages[0]).toBe(first.pages[0]);
    expect(second.pages[2]).toBe(first.pages[2]);
    expect(second.pages[1]).not.toBe(first.pages[1]);
    const [oldLines, newLines] = [first.pages[1].blocks[0].lines, second.pages[1].blocks[0].lines];
    expect(newLines[0]).toBe(oldLines[0]);
    expect(newLines[2]).not.toBe(oldLines[2]);
  });

  it("rebuilds rows when the translator or line length changes and drops removed rows", () => {
    const m = counting();
    const p = new Paginator(m.modules);
    const items = [rawLines("a", 1), rawLines("b", 1)];
    p.build(view(items, { layout: small }), toyTranslator);
    p.build(view(items, { layout: small }), { ...toyTranslator, id: "other" });
    expect(m.count()).toBe(4);
    p.build(view(items.slice(1), { layout: { ...small, maxCharsPerLine: 9 } }), toyTranslator);
    expect(m.count()).toBe(5);
    expect([...p.cache.keys()]).toEqual(["b"]);
    p.reset();
    expect(p.cache.size).toBe(0);
    expect(p.prevPages).toEqual([]);
  });
});

describe("footerCells", () => {
  it.each([
    ["note, gap and number fill the line", "ab", 7, 10, "⠁⠃⠀⠀⠀⠀⠀⠀⠼⠛"],
    ["at least one blank", "abcdefgh", 12, 10, "⠁⠃⠉⠙⠑⠋⠛⠓⠀⠼⠁⠃"],
  ])("%s", (_n, text, page, width, expected) => {
    expect(footerCells(text, page, toyTranslator, width).join("")).toBe(expected);
  });
});

describe("pagination of text through the Czech translator", () => {
  it("wraps a long text row at blank cells within the line length", () => {
    registerTranslators();
    registerModules();
    const cs = translatorRegistry.get("cs");
    const text = "Když se žák učí číst Braillovo písmo, musí nejdříve poznat všech šest bodů a jejich polohu v buňce. Úloha 12 má 3 části.";
    for (const [l, chars, lines] of [
      [layout(), 40, 17],
      [layout({ orientation: "portrait", maxCharsPerLine: 0 }), 28, 25],
    ] as const) {
      const r = paginate(view([row("text", text, "t")], { layout: l }), cs);
      expect([r.charsPerLine, r.linesPerPage]).toEqual([chars, lines]);
      const got = r.pages[0].blocks[0].lines.map((x) => x.chars.join(""));
      expect(got.length).toBeGreaterThan(1);
      for (const g of got) {
        expect(Array.from(g).length).toBeLessThanOrEqual(chars);
        expect(g.startsWith("⠀") || g.endsWith("⠀")).toBe(false);
      }
      expect(got.join("⠀")).toBe(cs.translate(text).replace(/⠀+/g, "⠀"));
    }
  });
});
