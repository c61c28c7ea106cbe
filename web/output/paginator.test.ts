import { describe, expect, it } from "vitest";
import type { Row } from "../book";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import type { PaginationResult } from "./layout";
import { Paginator, footerCells, paginate, samePage } from "./paginator";
import type { ModuleSource } from "./registries";
import { layout, row, toyTranslator, view } from "./fixtures.testing";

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
    const r = lay([row("mystery", "⠁⠃", "m"), row("raw", "", "e"), row("raw", "⠀⠀", "blank"), row("constructor", "⠁", "c")]);
    expect(shape(r)).toEqual(["m:1 blank:1 c:1"]);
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

  it("warms its cache in slices that let timers run, after which a build translates nothing but the pages equal a cold build", async () => {
    const m = counting();
    const p = new Paginator(m.modules);
    const items = [rawLines("a", 3), row("source-note", "ab", "n"), row("page-break", "", "pb"), rawLines("b", 2), rawLines("c", 4)];
    const v = view(items, { layout: small });
    let ticks = 0;
    const ticking = setInterval(() => ticks++, 0);
    await p.warm(v, toyTranslator, -1);
    clearInterval(ticking);
    // One slice per row, each ending in a pause; breaks and notes are not translated.
    expect(m.count()).toBe(3);
    expect(ticks).toBeGreaterThan(0);
    const warmed = p.build(v, toyTranslator);
    expect(m.count()).toBe(3);
    expect(shape(warmed)).toEqual(shape(new Paginator(counting().modules).build(v, toyTranslator)));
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

describe("warm builds match cold builds", () => {
  // Translates text and headings with the toy translator; other types stay raw.
  const modules: ModuleSource = {
    has: (t) => t === "text" || t.startsWith("heading"),
    get: () => ({ getBraille: (data, tr) => tr.translate(data) }),
  };
  const WORDS = ["ab", "cde", "fghij", "klmnopq", "rs", "tuvwxyzab", "c", "defg"];
  const text = (i: number, words: number) => Array.from({ length: words }, (_, k) => WORDS[(i * 3 + k * 5) % WORDS.length]).join(" ");

  /** About 90 rows over many pages of two body lines: splits, headings, breaks, notes, empty rows. */
  function sample(): Row[] {
    const rows: Row[] = [];
    for (let i = 0; i < 90; i++) {
      const id = `s${i}`;
      if (i % 17 === 16) rows.push(row("page-break", "", id));
      // A page that ends with a short heading right before a break: the heading moves past the break.
      else if (i === 49) rows.push(row("heading3", "ab", id));
      else if (i % 13 === 5) rows.push(row(i % 2 ? "heading1" : "heading2", text(i, 1 + (i % 5)), id));
      else if (i % 23 === 11) rows.push(row("source-note", `note ${i}`, id));
      else if (i % 29 === 7) rows.push(row("text", "", id));
      else if (i % 31 === 9) rows.push(row("raw", "⠁\n\n⠃", id));
      else rows.push(row("text", text(i, 1 + (i % 6)), id));
    }
    return rows;
  }

  /** Everything a cold and a warm build must agree on, cell by cell. */
  function content(r: PaginationResult) {
    return {
      charsPerLine: r.charsPerLine,
      linesPerPage: r.linesPerPage,
      pages: r.pages.map((p) => ({
        footer: p.footer,
        blocks: p.blocks.map((b) => ({ id: b.itemId, type: b.itemType, level: b.headingLevel, lines: b.lines.map((l) => l.chars.join("")) })),
      })),
    };
  }

  type Edit = (rows: Row[]) => void;
  // Positions past the end (in the long run of edits) fall on the last row.
  const ix = (rows: Row[], i: number | string) =>
    typeof i === "string" ? rows.findIndex((r) => r.id === i) : Math.min(i, rows.length - 1);
  const change = (i: number | string, to: (old: Row) => Row): Edit => (rows) => {
    const k = ix(rows, i);
    if (k >= 0) rows[k] = to(rows[k]);
  };
  const setData = (i: number | string, data: (old: string) => string) => change(i, (r) => ({ ...r, data: data(r.data) }));
  const EDITS: [string, Edit][] = [
    ["edit text, same line count", setData(20, (d) => d.replace(/^./, "z"))],
    ["edit text, a line longer", setData(20, (d) => `${d} ${d}`)],
    ["edit text, shorter", setData(20, (d) => d.slice(0, 2))],
    ["edit text in place", (rows) => void (rows[ix(rows, 35)].data += " extra words here")],
    ["empty a row", setData(40, () => "")],
    ["fill an empty row", setData(7, () => text(7, 4))],
    ["edit at the very start", setData(0, (d) => `${d} more words`)],
    ["edit at the very end", setData(1e9, (d) => `${d} more words at the end`)],
    ["insert at the start", (rows) => void rows.unshift(row("text", text(1, 5), "new-start"))],
    ["insert in the middle", (rows) => void rows.splice(45, 0, row("text", text(2, 4), "new-mid"))],
    ["insert at the end", (rows) => void rows.push(row("text", text(3, 9), "new-end"))],
    ["delete the first row", (rows) => void rows.shift()],
    ["delete in the middle", (rows) => void rows.splice(45, 1)],
    ["delete the last row", (rows) => void rows.pop()],
    ["delete many rows", (rows) => void rows.splice(10, 30)],
    ["change type to heading", change(24, (r) => ({ ...r, type: "heading1" }))],
    ["change a heading to text", change("s18", (r) => ({ ...r, type: "text" }))],
    ["a heading no longer follows the heading before a page break", change("s51", (r) => ({ ...r, type: "heading1" }))],
    ["change type in place", (rows) => void (rows[ix(rows, 60)].type = "heading3")],
    ["add a page break", (rows) => void rows.splice(30, 0, row("page-break", "", "new-break"))],
    ["remove a page break", (rows) => void rows.splice(ix(rows, "s50"), 1)],
    ["page break as the first row", (rows) => void rows.unshift(row("page-break", "", "new-first-break"))],
    ["page break as the last row", (rows) => void rows.push(row("page-break", "", "new-last-break"))],
    ["edit a source note", setData(11, () => "changed note")],
    ["remove every source note", (rows) => rows.splice(0, rows.length, ...rows.filter((r) => r.type !== "source-note"))],
    ["move a row forwards", (rows) => void rows.splice(70, 0, ...rows.splice(12, 1))],
    ["move a row backwards", (rows) => void rows.splice(3, 0, ...rows.splice(75, 1))],
    ["empty the document", (rows) => void rows.splice(0)],
  ];

  function check(p: Paginator, items: Row[], l = small, tr = toyTranslator) {
    const prev = p.prevPages;
    const warm = p.build(view(items, { layout: l }), tr);
    const cold = paginate(view(items, { layout: l }), tr, modules);
    expect(content(warm)).toEqual(content(cold));
    const laidOut = items.filter((r) => r.type !== "page-break" && r.type !== "source-note").map((r) => r.id);
    expect(new Set(p.cache.keys())).toEqual(new Set(laidOut));
    // A page is reused exactly when it equals the previous page at its index.
    warm.pages.forEach((page, k) => expect(page === prev[k]).toBe(prev[k] !== undefined && samePage(prev[k], page)));
    return warm;
  }

  it.each(EDITS)("%s", (_name, edit) => {
    const rows = sample();
    const p = new Paginator(modules);
    check(p, rows);
    edit(rows);
    check(p, rows);
    // Building again after the edit changes nothing.
    const again = p.prevPages;
    check(p, rows).pages.forEach((page, k) => expect(page).toBe(again[k]));
  });

  it("follows a long run of edits on one paginator", () => {
    const rows = sample();
    const p = new Paginator(modules);
    check(p, rows);
    for (const [, edit] of EDITS.slice(0, -1)) {
      edit(rows);
      check(p, rows);
    }
    // A fresh array of the same rows, as every composition makes, with new separator ids.
    const fresh = rows.map((r) => (r.type === "page-break" ? row("page-break", "") : r));
    check(p, fresh);
  });

  it("after a build that failed in a module, builds right again", () => {
    const failing: ModuleSource = {
      has: modules.has,
      get: (t) => ({
        getBraille: (data, tr, n) => {
          if (data === "boom") throw new Error("module failed");
          return modules.get(t).getBraille(data, tr, n);
        },
      }),
    };
    const rows = sample();
    const p = new Paginator(failing);
    check(p, rows);
    rows.splice(30, 0, row("text", "boom", "bad"));
    expect(() => p.build(view(rows, { layout: small }), toyTranslator)).toThrow("module failed");
    rows[30] = row("text", text(5, 9), "bad");
    check(p, rows);
  });

  it("compares with previous pages put in from outside", () => {
    const p = new Paginator(modules);
    check(p, sample());
    const other = sample().map((r) => (r.type === "text" ? { ...r, data: [...r.data].reverse().join("") } : r));
    p.prevPages = new Paginator(modules).build(view(other, { layout: small }), toyTranslator).pages;
    check(p, sample());
  });

  it("follows changes of the line length, the lines per page and the translator", () => {
    const rows = sample();
    const p = new Paginator(modules);
    check(p, rows);
    check(p, rows, layout({ margins: [90, 20, 90, 20], maxCharsPerLine: 8 }));
    check(p, rows, layout({ margins: [80, 20, 80, 20], maxCharsPerLine: 8 }));
    // One line of room with source notes: no body lines at all.
    check(p, rows, layout({ margins: [100, 20, 100, 20], maxCharsPerLine: 8 }));
    setData(20, (d) => `${d} ${d}`)(rows);
    check(p, rows, layout({ margins: [100, 20, 100, 20], maxCharsPerLine: 8 }));
    check(p, rows, small, { ...toyTranslator, id: "other", translate: (t) => toyTranslator.translate(t.toUpperCase()) });
    check(p, rows);
  });
});
