// @vitest-environment happy-dom
import { signal } from "@preact/signals";
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Row } from "../book";
import { registerTranslators, resolveTranslator, translatorRegistry } from "../braille";
import { uiState, type PreviewMode, type PreviewResult } from "../editor";
import type { BraillePage, PageDrawContext } from "../output";
import { PagePicture, paintPage } from "./PagePicture";
import { pictureBox, type PaintTarget } from "./pageSketch";
import { PagesView, type PagesPreview } from "./PagesView";
import { doc, fakeHost, memoryStore, nextFrame } from "./testing";

const A = "\u2801"; // dot 1
const B = "\u2803"; // dots 1 2
const BLANK = "\u2800";

let ctx: PageDrawContext;
beforeAll(() => {
  registerTranslators();
  ctx = {
    pageWidthMm: 297,
    pageHeightMm: 210,
    marginsMm: [20, 20, 20, 20],
    charsPerLine: 40,
    translator: resolveTranslator("cs", translatorRegistry),
  };
});

/** One page per row: row "r<i>" on page i; the rows split over two documents. */
function book(pages: number) {
  const rows: Row[] = Array.from({ length: pages }, (_, i) => ({ id: `r${i}`, type: "text", data: "ab" }));
  const first = doc("One");
  const second = doc("Two");
  first.items = rows.slice(0, pages / 2);
  second.items = rows.slice(pages / 2);
  const result: PreviewResult = {
    pages: rows.map((row): BraillePage => ({ blocks: [{ itemType: "text", itemId: row.id, lines: [{ chars: [A, B] }] }] })),
    ctx,
    pageOfRow: new Map(rows.map((row, i) => [row.id, i])),
    buildMs: 1.25,
  };
  return { store: memoryStore([first, second]), rows, result };
}

function fakePreview(result: PreviewResult | null) {
  const mode = signal<PreviewMode>("both");
  const preview: PagesPreview & { users: number; result: ReturnType<typeof signal<PreviewResult | null>> } = {
    users: 0,
    result: signal(result),
    stale: signal(false),
    mode,
    setMode: (m: PreviewMode) => (mode.value = m),
    activate() {
      preview.users++;
      return () => void preview.users--;
    },
  };
  return preview;
}

// The list is 316 × 600 px: pages 270 × 191, pitch 203.
let size = { width: 316, height: 600 };
let root: HTMLElement;
let grid: HTMLElement;
let said: string[];

beforeEach(() => {
  size = { width: 316, height: 600 };
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(() => size.width);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(() => size.height);
  said = [];
  root = document.createElement("div");
  grid = document.createElement("div");
  document.body.append(grid, root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  grid.remove();
  uiState.setActiveCell(null);
  vi.restoreAllMocks();
});

/** A stand-in for the editor grid: a content cell with its text area per row. */
function gridFor(rows: Row[]) {
  for (const row of rows) {
    const cell = document.createElement("div");
    cell.setAttribute("data-content-cell", row.id);
    cell.appendChild(document.createElement("textarea"));
    grid.appendChild(cell);
  }
}

function mount(setup: ReturnType<typeof book>, preview = fakePreview(setup.result), exportPdf = async () => {}) {
  act(() =>
    render(
      <PagesView host={fakeHost()} announce={(m) => said.push(m)} store={setup.store} preview={preview} exportPdf={exportPdf} />,
      root,
    ),
  );
  return preview;
}

const list = () => root.querySelector<HTMLElement>('[role="listbox"]')!;
const drawn = () => [...root.querySelectorAll('[role="option"]')].map((slot) => Number(slot.id.replace("pages-page-", "")));
const slot = (i: number) => root.querySelector<HTMLElement>(`#pages-page-${i}`);
async function scrollList(top: number) {
  list().scrollTop = top;
  list().dispatchEvent(new Event("scroll"));
  await act(nextFrame);
}
const key = (k: string) =>
  act(() => {
    (document.activeElement ?? list()).dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
  });

describe("pages panel", () => {
  it("keeps only the pages near the view in the document, at their places", async () => {
    const setup = book(100);
    const preview = mount(setup);
    expect(preview.users).toBe(1);
    expect(root.querySelector(".pages-panel__count")!.textContent).toBe("100 pages · whole book");
    expect(root.querySelector(".pages-panel__count")!.getAttribute("title")).toBe("whole book · layout 1.3 ms");
    expect(drawn()).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
    expect(root.querySelector<HTMLElement>(".pages-panel__canvas")!.style.height).toBe(`${16 + 100 * 203 - 12}px`);
    expect(slot(3)!.style.top).toBe(`${8 + 3 * 203}px`);
    expect(slot(3)!.querySelector<HTMLElement>(".pages-panel__page")!.style.width).toBe("270px");

    await scrollList(2000);
    expect(drawn()).toEqual([7, 8, 9, 10, 11, 12, 13, 14]);
    // A page on: the page coming in takes the slot and canvas of the page that left.
    const canvases = new Set(root.querySelectorAll("canvas"));
    const leaving = slot(7)!;
    await scrollList(2000 + 203);
    expect(drawn()).toEqual([8, 9, 10, 11, 12, 13, 14, 15]);
    expect(slot(15)).toBe(leaving);
    expect(new Set(root.querySelectorAll("canvas"))).toEqual(canvases);
    act(() => render(null, root));
    expect(preview.users).toBe(0);
  });

  it("paints the pages in view at once, those beyond them after the frame, and again only what changed", async () => {
    const painted: number[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      painted.push(Number(this.closest('[role="option"]')!.id.replace("pages-page-", "")));
      return null;
    });
    const later = async () => {
      for (let i = 0; i < 8; i++) await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
    };
    const setup = book(100);
    const preview = mount(setup);
    expect(painted).toEqual([0, 1, 2]);
    await later();
    expect(painted).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);

    // Pages 9-12 in view, 7-8 and 13-14 beyond it; 7 is painted already.
    painted.length = 0;
    await scrollList(2000);
    expect(painted.slice(0, 4)).toEqual([9, 10, 11, 12]);
    // Scrolled on before their turn: 13 and 14 come into view and are painted at once.
    await scrollList(2400);
    expect(drawn()).toEqual([9, 10, 11, 12, 13, 14, 15, 16]);
    expect(painted).toContain(13);
    expect(painted).toContain(14);
    await later();
    expect([...painted].sort((a, b) => a - b).filter((i) => i >= 9)).toEqual([9, 10, 11, 12, 13, 14, 15, 16]);

    // A scroll within the same pages paints nothing.
    painted.length = 0;
    await scrollList(2430);
    await later();
    expect(painted).toEqual([]);

    // A new build with the same drawing context and two pages changed: the one in view at once, the other after.
    const pages = [...setup.result.pages];
    pages[12] = { ...pages[12] };
    pages[16] = { ...pages[16] };
    act(() => {
      preview.result.value = { ...setup.result, pages, ctx: { ...ctx, marginsMm: [...ctx.marginsMm] } };
    });
    expect(painted).toEqual([12]);
    await later();
    expect(painted).toEqual([12, 16]);
  });

  it("follows the row being edited unless the user has just scrolled", async () => {
    const setup = book(100);
    gridFor(setup.rows);
    mount(setup);
    act(() => grid.querySelector<HTMLElement>('[data-content-cell="r40"] textarea')!.focus());
    await act(nextFrame);
    expect(list().scrollTop).toBe(8 + 40 * 203 - (600 - 191) / 2);
    expect(slot(40)!.classList.contains("pages-panel__slot--current")).toBe(true);
    expect(slot(40)!.getAttribute("aria-label")).toBe("Page 41 (current)");
    expect(slot(40)!.tabIndex).toBe(0);

    // A wheel turn holds the list where the user put it.
    list().dispatchEvent(new WheelEvent("wheel"));
    await scrollList(0);
    act(() => grid.querySelector<HTMLElement>('[data-content-cell="r60"] textarea')!.focus());
    await act(nextFrame);
    expect(list().scrollTop).toBe(0);
  });

  it("opens a page of another document at its first row", async () => {
    const setup = book(10);
    gridFor(setup.rows);
    mount(setup);
    expect(setup.store.activeDocId.value).toBe(setup.store.book.value.documents[0].id);
    await scrollList(1000);
    act(() => slot(7)!.click());
    expect(setup.store.activeDocId.value).toBe(setup.store.book.value.documents[1].id);
    await act(nextFrame);
    expect(document.activeElement).toBe(grid.querySelector('[data-content-cell="r7"] textarea'));
    expect(uiState.activeCell.value).toEqual({ id: "r7", col: "content" });
    expect(said).toEqual(["Page 8"]);
  });

  it("walks the pages by keyboard", async () => {
    size = { width: 316, height: 2.5 * 203 };
    const setup = book(100);
    mount(setup);
    act(() => slot(0)!.focus());
    await key("PageDown");
    await act(nextFrame);
    expect(document.activeElement).toBe(slot(2));
    await key("End");
    await act(nextFrame);
    expect(document.activeElement).toBe(slot(99));
    expect(list().scrollTop).toBe(8 + 99 * 203 - (2.5 * 203 - 191) / 2);
    await key("ArrowUp");
    await act(nextFrame);
    expect(document.activeElement).toBe(slot(98));
    // Scrolled away, the focused page takes the focus with it, though its slot now shows another page;
    // back in the list, it has the focus again.
    await scrollList(8 + 79 * 203);
    expect(drawn()).toContain(80);
    expect(list().contains(document.activeElement)).toBe(false);
    await scrollList(8 + 97 * 203);
    expect(document.activeElement).toBe(slot(98));
  });

  it("says when there is nothing yet and keeps the export for pages", async () => {
    const setup = book(2);
    const preview = mount(setup, fakePreview(null));
    expect(root.querySelector(".pages-panel__list")!.textContent).toBe("Building preview…");
    act(() => {
      preview.result.value = { ...setup.result, pages: [], pageOfRow: new Map() };
    });
    expect(root.querySelector(".pages-panel__list")!.textContent).toBe("Nothing to print yet.");
    expect(root.querySelector<HTMLButtonElement>(".pages-panel__export")!.disabled).toBe(true);

    let finish = () => {};
    const exportPdf = vi.fn(() => new Promise<void>((_, reject) => (finish = () => reject(new Error("no")))));
    act(() => render(null, root));
    mount(setup, fakePreview(setup.result), exportPdf);
    const button = root.querySelector<HTMLButtonElement>(".pages-panel__export")!;
    act(() => button.click());
    expect(exportPdf).toHaveBeenCalledOnce();
    expect(button.disabled).toBe(true);
    vi.spyOn(console, "error").mockImplementation(() => {});
    await act(async () => finish());
    expect(button.disabled).toBe(false);
  });
});

describe("page drawing", () => {
  const page: BraillePage = { blocks: [{ itemType: "text", itemId: "x", lines: [{ chars: [A, BLANK, B] }] }] };

  /** Records what is painted, in the order it is painted. */
  function recorder() {
    const calls: unknown[][] = [];
    const state: Record<string, unknown> = {};
    const target = new Proxy(state, {
      get: (_, key: string) => (key in state ? state[key] : (...args: unknown[]) => void calls.push([key, ...args])),
      set: (_, key: string, value) => {
        state[key] = value;
        calls.push([key, value]);
        return true;
      },
    }) as unknown as PaintTarget;
    return { target, calls, of: (name: string) => calls.filter((c) => c[0] === name).map((c) => c.slice(1)) };
  }

  it("fits the page into its picture and draws the margin frame and the dots of each line", () => {
    const r = recorder();
    // 297 × 210 mm into 594 × 500 px: 2 px a millimetre, 40 px above and below.
    paintPage(r.target, page, 0, ctx, "both", 594, 500);
    expect(pictureBox(ctx, 594, 500)).toEqual({ scale: 2, x: 0, y: 40 });
    expect(r.of("setTransform")[0]).toEqual([2, 0, 0, 2, 0, 40]);
    expect(r.of("fillRect")[0]).toEqual([0, 0, 297, 210]);
    const frame = r.calls.findIndex((c) => c[0] === "strokeRect");
    expect(r.calls.slice(frame - 3, frame + 1)).toEqual([
      ["strokeStyle", "#d9d9d9"],
      ["lineWidth", 0.3],
      ["setLineDash", [1.5, 1.5]],
      ["strokeRect", 20, 20, 257, 170],
    ]);
    // Dot 1 of the first cell at (20, 20), dots 1 and 2 of the third at x = 32; the blank draws none.
    expect(r.of("arc").map(([x, y, radius]) => [x, y, radius])).toEqual([
      [20, 20, 0.5],
      [32, 20, 0.5],
      [32, 22.5, 0.5],
    ]);
    expect(r.of("fill")).toHaveLength(1);
    // The letters sit under the middle of their cells, hanging from the hint box, 2.5 mm high.
    expect(r.of("fillText")).toEqual([
      ["A", 21.25 * 2, 40 + 26 * 2],
      ["B", 33.25 * 2, 40 + 26 * 2],
    ]);
    expect([r.of("font")[0][0], r.of("textBaseline")[0][0]]).toEqual(["5px system-ui, sans-serif", "hanging"]);
  });

  it("leaves out the letters or the dots by mode", () => {
    const dots = recorder();
    paintPage(dots.target, page, 0, ctx, "dots", 297, 210);
    expect(dots.of("arc")).toHaveLength(3);
    expect(dots.of("fillText")).toHaveLength(0);
    const letters = recorder();
    paintPage(letters.target, page, 0, ctx, "text", 297, 210);
    expect(letters.of("arc")).toHaveLength(0);
    // In place of the dots: halfway between dots 1 and 3, 5.7 mm high.
    expect(letters.of("fillText")[0]).toEqual(["A", 21.25, 22.5]);
    expect([letters.of("font")[0][0], letters.of("textBaseline")[0][0]]).toEqual(["5.7px system-ui, sans-serif", "middle"]);
  });

  it("paints again only when what it shows changes", () => {
    const host = document.createElement("div");
    const painted = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    render(<PagePicture page={page} index={0} ctx={ctx} mode="both" width={270} height={191} />, host);
    expect(host.querySelector("canvas")!.style.width).toBe("270px");
    // A new build brings a new context with the same values: nothing is painted again.
    render(<PagePicture page={page} index={0} ctx={{ ...ctx, marginsMm: [...ctx.marginsMm] }} mode="both" width={270} height={191} />, host);
    expect(painted).toHaveBeenCalledTimes(1);
    render(<PagePicture page={page} index={0} ctx={ctx} mode="dots" width={270} height={191} />, host);
    render(<PagePicture page={page} index={0} ctx={ctx} mode="dots" width={300} height={212} />, host);
    expect(painted).toHaveBeenCalledTimes(3);
  });
});
