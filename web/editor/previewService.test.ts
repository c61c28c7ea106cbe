import { effect, signal } from "@preact/signals";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, startBookStore, createBook, defaultPageLayout, type DocumentView, type Row } from "../book";
import { registerModules, registerTranslators } from "../braille";
import type { BraillePage } from "../output";
import { computePageOfRow, pageStartMarks, PreviewService, samePlacement } from "./previewService";

startBookStore();

registerModules();
registerTranslators();

const toy = { id: "toy", displayName: "Toy", translate: (t: string) => t.replace(/./g, "\u2801") };

function harness() {
  const rows = signal<Row[]>([{ id: "a", type: "text", data: "x" }]);
  const view = (): DocumentView => ({ format: "Quillet", version: "1.0", name: "b", author: "", layout: defaultPageLayout(), items: rows.value });
  const service = new PreviewService({ view, translator: () => toy });
  const builds = vi.spyOn(service as never as { rebuildWith: () => void }, "rebuildWith");
  const change = () => (rows.value = [...rows.value]);
  return { service, builds, change };
}

describe("preview debounce", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("builds at once on activation and 400 ms after a single change", () => {
    const { service, builds, change } = harness();
    const release = service.activate();
    expect(builds).toHaveBeenCalledTimes(1);
    expect(service.result.value?.pages.length).toBeGreaterThan(0);
    change();
    expect(service.stale.value).toBe(true);
    vi.advanceTimersByTime(399);
    expect(builds).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(builds).toHaveBeenCalledTimes(2);
    expect(service.stale.value).toBe(false);
    release();
  });

  it("builds from the inputs of the last change, also when a row changes in place", () => {
    const rows = signal<Row[]>([{ id: "a", type: "text", data: "x" }]);
    const service = new PreviewService({
      view: () => ({ format: "Quillet", version: "1.0", name: "b", author: "", layout: defaultPageLayout(), items: rows.value }),
      translator: () => toy,
    });
    const release = service.activate();
    rows.value = [...rows.value, { id: "b", type: "text", data: "y" }];
    rows.value = [...rows.value, { id: "c", type: "text", data: "z" }];
    rows.value[0]!.data = "xx";
    vi.advanceTimersByTime(400);
    const blocks = service.result.value!.pages.flatMap((page) => page.blocks);
    expect(blocks.map((block) => [block.itemId, block.lines[0]!.chars.length])).toEqual([
      ["a", 2],
      ["b", 1],
      ["c", 1],
    ]);
    release();
  });

  it("keeps the page of every row as a fresh count gives it, reusing the map while no row changes its page", () => {
    const rows = signal<Row[]>(Array.from({ length: 60 }, (_, i) => ({ id: `r${i}`, type: "text", data: "x".repeat(20 + (i % 5) * 30) })));
    const service = new PreviewService({
      view: () => ({ format: "Quillet", version: "1.0", name: "b", author: "", layout: defaultPageLayout(), items: rows.value }),
      translator: () => toy,
    });
    const release = service.activate();
    const edits: [string, (r: Row[]) => Row[], "kept" | "new"][] = [
      ["a letter that keeps the row's lines", (r) => r.map((row, i) => (i === 30 ? { ...row, data: row.data + "y" } : row)), "kept"],
      ["a row grown by lines", (r) => r.map((row, i) => (i === 30 ? { ...row, data: "x".repeat(600) } : row)), "new"],
      ["a row put in", (r) => [...r.slice(0, 10), { id: "n", type: "text", data: "new" }, ...r.slice(10)], "new"],
      ["a row made a page break", (r) => r.map((row, i) => (i === 45 ? { ...row, type: "page-break", data: "" } : row)), "new"],
      ["a row taken out", (r) => r.filter((row) => row.id !== "r5"), "new"],
      ["a row's text changed in place", (r) => ((r[20]!.data = "x".repeat(900)), [...r]), "new"],
    ];
    for (const [what, edit, expected] of edits) {
      const before = service.result.value!.pageOfRow;
      rows.value = edit(rows.value);
      vi.advanceTimersByTime(400);
      const { pages, pageOfRow } = service.result.value!;
      expect([what, pageOfRow === before ? "kept" : "new"]).toEqual([what, expected]);
      expect([what, [...pageOfRow].sort()]).toEqual([what, [...computePageOfRow(pages, rows.value)].sort()]);
    }
    expect(service.result.value!.pages.length).toBeGreaterThan(3);
    release();
  });

  it("changes every 100 ms for 3 s rebuild every 1.5 s and once after the last", () => {
    const { service, builds, change } = harness();
    const release = service.activate();
    const at: number[] = [];
    const start = Date.now();
    const stop = effect(() => {
      if (service.result.value && Date.now() > start) at.push(Date.now() - start);
    });
    for (let t = 0; t < 3000; t += 100) {
      change();
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(1000);
    // First pending change at 0: built at 1500; the next pending one at 1500: built at 3000, within 400 ms of the last change at 2900.
    expect(at).toEqual([1500, 3000]);
    expect(builds).toHaveBeenCalledTimes(3);
    stop();
    release();
  });

  it("counts users; a release function counts once; stopping keeps the last result", () => {
    const { service, builds, change } = harness();
    const r1 = service.activate();
    const r2 = service.activate();
    r2();
    r2();
    expect(service.userCount).toBe(1);
    r1();
    expect(service.userCount).toBe(0);
    change();
    vi.advanceTimersByTime(2000);
    expect(builds).toHaveBeenCalledTimes(1);
    expect(service.result.value).not.toBeNull();
  });
});

describe("preview of the open book", () => {
  it("schedules a rebuild when a row of the active document changes", async () => {
    vi.useFakeTimers();
    try {
      await bookStore.loadBook({ ...createBook(), documents: [{ id: "d", name: "D", items: [{ id: "r", type: "text", data: "a" }], children: [] }] });
      const service = new PreviewService();
      const release = service.activate();
      expect(service.result.value?.pageOfRow.get("r")).toBe(0);
      bookStore.setRowData("r", "ab");
      expect(service.stale.value).toBe(true);
      vi.advanceTimersByTime(400);
      expect(service.stale.value).toBe(false);
      release();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("preview mode", () => {
  it.each([
    ["dots", "dots"],
    ["text", "text"],
    ["garbage", "both"],
    [null, "both"],
  ])("stored %s reads as %s", (stored, mode) => {
    vi.stubGlobal("localStorage", { getItem: () => stored, setItem: vi.fn() });
    expect(new PreviewService().mode.value).toBe(mode);
    vi.unstubAllGlobals();
  });
});

describe("page of row and the marks", () => {
  const page = (...ids: string[]): BraillePage => ({ blocks: ids.map((id) => ({ itemType: "text", itemId: id, lines: [] })) });
  const row = (id: string, type = "text"): Row => ({ id, type, data: "" });

  it("maps split rows to their first page and empty rows to the page before", () => {
    const pages = [page("a", "b"), page("b", "d"), page("f")];
    const rows = [row("a"), row("b"), row("c"), row("d"), row("pb", "page-break"), row("e"), row("f")];
    const map = computePageOfRow(pages, rows);
    expect(rows.map((r) => map.get(r.id))).toEqual([0, 0, 0, 1, 2, 2, 2]);
  });

  it("takes rows for placed as before only when every row lies on the same page", () => {
    const block = (itemId: string) => ({ itemType: "text", itemId, lines: [] });
    const page = (...ids: string[]): BraillePage => ({ blocks: ids.map(block) });
    const rows = (...ids: string[]): Row[] => ids.map((id) => ({ id, type: id === "pb" ? "page-break" : "text", data: "" }));
    const pages = [page("a", "b"), page("b", "c")];
    const before = { pages, ids: ["a", "b", "pb", "c"], breaks: [false, false, true, false] };
    const cases: [string, BraillePage[], Row[], boolean][] = [
      ["the same pages", pages, rows("a", "b", "pb", "c"), true],
      ["a page redrawn with the same rows", [pages[0]!, page("b", "c")], rows("a", "b", "pb", "c"), true],
      ["a row moved to the next page", [page("a"), page("b", "c")], rows("a", "b", "pb", "c"), false],
      ["a page more", [...pages, page()], rows("a", "b", "pb", "c"), false],
      ["a break made a text row", pages, rows("a", "b", "pb", "c").map((row) => ({ ...row, type: "text" })), false],
      ["a row in place of another", pages, rows("a", "b", "x", "c"), false],
      ["rows in another order", pages, rows("b", "a", "pb", "c"), false],
      ["a row fewer", pages, rows("a", "b", "c"), false],
    ];
    for (const [what, now, items, same] of cases) expect([what, samePlacement(before, now, items)]).toEqual([what, same]);
  });

  it("marks a new page except after an explicit break, and never before the first row", () => {
    const rows = [row("a"), row("h", "heading1"), row("pb", "page-break"), row("c"), row("d")];
    const map = new Map([["a", 0], ["h", 1], ["pb", 1], ["c", 2], ["d", 3]]);
    expect([...pageStartMarks(rows, map)]).toEqual([["h", 2], ["d", 4]]);
    expect(pageStartMarks(rows, null).size).toBe(0);
  });
});
