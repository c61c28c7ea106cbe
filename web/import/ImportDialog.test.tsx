// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, createBook, startBookStore } from "../book";
import { localeSetting } from "../i18n";
import { fakeHost } from "../panels/testing";
import { registerArchetypes } from "./archetypes";
import { ImportDialog } from "./ImportDialog";
import { endEncoders } from "./encodePool";
import { waitingPdf } from "./importFiles";
import { endPdfReader, importPdfPages, type OpenedPdf } from "./pdf";
import { PageDrawError } from "./pdfReader";
import { PdfImportDialog } from "./PdfImportDialog";
import { importSession, MAX_IMPORT_PAGES } from "./session";
import { importStats } from "./stats";

vi.mock("./images", async (original) => ({
  ...(await original<typeof import("./images")>()),
  makeThumbnail: async () => "blob:thumb",
  releaseImage: () => {},
  createCanvas: (width: number, height: number) => ({ width, height }),
  context2d: () => ({ drawImage() {} }),
  encodeStoredPage: async ({ width, height }: { width: number; height: number }) => ({ bytes: Uint8Array.of(1), mime: "image/png", width, height }),
  encodeStoredPixels: async ({ width, height }: { width: number; height: number }) => ({ bytes: Uint8Array.of(1), mime: "image/png", width, height }),
  decodeStoredPage: async ({ width, height }: { width: number; height: number }) => ({ bitmap: { close() {} }, width, height }),
  bitmapFromCanvas: async (canvas: { width: number; height: number }) => ({ bitmap: {}, ...canvas }),
  cropImage: async (_i: unknown, [, , width, height]: number[]) => ({ bytes: Uint8Array.of(1), mime: "image/png", width, height }),
  encodeWholeImage: async () => ({ bytes: Uint8Array.of(2), mime: "image/png", width: 300, height: 200 }),
}));

// Thumbnails wait until the test lets each one go; a stand-in bitmap knows
// whether its pixels were let go.
const thumbsAsked: number[] = [];
let releaseThumb: () => void = () => {};
const fakeBitmap = (page: number) => ({ page, width: 20, height: 28, closed: false, close() { this.closed = true; } });
const thumbsMade: ReturnType<typeof fakeBitmap>[] = [];
vi.mock("./pdf", async (original) => ({
  ...(await original<typeof import("./pdf")>()),
  endPdfReader: vi.fn(),
  pdfThumbnail: (_doc: unknown, page: number) => {
    thumbsAsked.push(page);
    return new Promise((resolve) =>
      (releaseThumb = () => {
        const bitmap = fakeBitmap(page);
        thumbsMade.push(bitmap);
        resolve(bitmap);
      }),
    );
  },
}));

vi.mock("./encodePool", async (original) => ({
  ...(await original<typeof import("./encodePool")>()),
  endEncoders: vi.fn(),
}));

startBookStore({ restore: false });

let root: HTMLElement;
const $ = <T extends Element = HTMLElement>(css: string) => root.querySelector<T>(css)!;
const $$ = (css: string) => [...root.querySelectorAll<HTMLElement>(css)];
const key = (target: Element, k: string, init: KeyboardEventInit = {}) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init }));
  });
const settle = () => act(() => new Promise<void>((r) => setTimeout(r, 0)));
const image = (width = 300, height = 200) => ({ bitmap: {} as ImageBitmap, width, height });
const names = () => importSession.pages.value.map((p) => p.name);

async function addPages(...taskCounts: number[]) {
  for (const [i, count] of taskCounts.entries()) {
    const page = await importSession.addPage(`Page ${i + 1}`, image());
    for (let t = 0; t < count; t++) importSession.addTask(page.id);
  }
  importSession.selectPage(importSession.pages.value[0].id);
}

beforeAll(() => registerArchetypes());
beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  importSession.close();
  await bookStore.loadBook({ ...createBook(), name: "" });
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.unstubAllGlobals();
});

function mountDialog(answers: boolean[] = []) {
  const host = fakeHost(answers);
  const announce = vi.fn();
  importSession.show();
  act(() => render(<ImportDialog host={host} announce={announce} />, root));
  return { host, announce };
}

const cancelDialog = () =>
  act(() => {
    $("dialog.import-dialog").dispatchEvent(new Event("cancel", { cancelable: true }));
  });

describe("import dialog", () => {
  it("Escape with pages asks first: no keeps them, yes discards them", async () => {
    await addPages(0, 0);
    const { host } = mountDialog([false, true]);
    await cancelDialog();
    await settle();
    expect(host.questions).toEqual([["Discard 2 unprocessed pages?", "Import pages"]]);
    expect(names()).toEqual(["Page 1", "Page 2"]);
    await cancelDialog();
    await settle();
    expect(importSession.open.value).toBe(false);
    expect(importSession.pages.value).toEqual([]);
  });

  it("closes at once without pages", async () => {
    const { host } = mountDialog();
    await cancelDialog();
    await settle();
    expect(host.questions).toEqual([]);
    expect(importSession.open.value).toBe(false);
  });

  it("lets its workers go when it closes, and asks the web view to give its memory back", async () => {
    const release = vi.fn(() => true);
    vi.stubGlobal("__quilletReleaseMemory", release);
    await addPages(1);
    mountDialog([true]);
    vi.mocked(endEncoders).mockClear();
    vi.mocked(endPdfReader).mockClear();
    await cancelDialog();
    await settle();
    expect(release).not.toHaveBeenCalled();
    // The shell takes the dialog away once the session is closed.
    act(() => render(null, root));
    expect([vi.mocked(endEncoders).mock.calls.length, vi.mocked(endPdfReader).mock.calls.length]).toEqual([1, 1]);
    expect(release).toHaveBeenCalledTimes(1);
  });

  it("shows the counts and asks before creating the documents, then closes", async () => {
    await addPages(2, 0, 1);
    const { host, announce } = mountDialog([true]);
    expect($(".import-dialog__status").textContent).toBe("3 pages, 3 tasks");
    const create = $$(".import-dialog__bar button").find((b) => b.textContent === "Create documents ▸")!;
    await act(() => create.click());
    await settle();
    await settle();
    expect(host.questions).toEqual([["3 pages → 4 new documents at the end of the book. Continue?", "Create documents"]]);
    expect(announce).toHaveBeenCalledWith("Created 4 documents from 3 pages");
    expect(importSession.open.value).toBe(false);
  });

  it("keeps the pages in the autosave while it asks, and forgets them when the answer is no", async () => {
    await addPages(1, 0);
    mountDialog([false]);
    const kept = vi.spyOn(bookStore.autosave, "saveWaitingPages");
    const create = $$(".import-dialog__bar button").find((b) => b.textContent === "Create documents ▸")!;
    await act(() => create.click());
    await settle();
    expect(kept.mock.calls.map(([record]) => (record as { pages: unknown[] } | null)?.pages.length ?? null)).toEqual([2, null]);
    expect([importSession.pages.value.length, await bookStore.autosave.loadWaitingPages()]).toEqual([2, null]);
  });

  it("disables the sources and actions while busy", async () => {
    await addPages(0);
    mountDialog();
    act(() => importSession.setBusy("Scanning…"));
    expect($(".import-dialog__status").textContent).toBe("Scanning…");
    expect($$(".import-dialog__bar button").every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
  });

  it("files dragged over it show the drop text, in Czech too, until they leave", () => {
    mountDialog();
    const drag = (type: string) =>
      act(() => {
        const event = new Event(type, { bubbles: true, cancelable: true });
        Object.defineProperty(event, "dataTransfer", { value: { types: ["Files"], files: [] } });
        $("dialog.import-dialog").dispatchEvent(event);
      });
    const overlay = () => root.querySelector(".import-dialog__drop")?.textContent ?? null;
    expect(overlay()).toBe(null);
    drag("dragover");
    expect(overlay()).toBe("Drop images or PDF files");
    act(() => localeSetting.set("cs"));
    try {
      expect(overlay()).toBe("Pusťte sem obrázky nebo soubory PDF");
    } finally {
      act(() => localeSetting.set("auto"));
    }
    drag("dragleave");
    expect(overlay()).toBe(null);
  });

  it("page list: arrows select, Ctrl with an arrow moves, Delete removes", async () => {
    await addPages(0, 0, 0);
    mountDialog();
    const list = $(".import-pages");
    key(list, "ArrowDown");
    expect(importSession.selectedPage.value?.name).toBe("Page 2");
    key(list, "ArrowDown", { ctrlKey: true });
    expect(names()).toEqual(["Page 1", "Page 3", "Page 2"]);
    expect(importSession.selectedPage.value?.name).toBe("Page 2");
    key(list, "Delete");
    expect(names()).toEqual(["Page 1", "Page 3"]);
    expect($$(".import-pages__item .import-pages__name").map((e) => e.textContent)).toEqual(["Page 1", "Page 3"]);
  });

  it("page list: a page dragged onto another takes its place and the numbers follow; a drag from outside is left to the dialog", async () => {
    await addPages(0, 0, 0);
    mountDialog();
    const items = () => $$(".import-pages__item");
    const dragEvent = (type: string) => {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, "dataTransfer", { value: { setData() {}, effectAllowed: "" } });
      return event;
    };
    const outside = dragEvent("dragover");
    act(() => void items()[1].dispatchEvent(outside));
    expect(outside.defaultPrevented).toBe(false);
    act(() => void items()[2].dispatchEvent(dragEvent("dragstart")));
    const over = dragEvent("dragover");
    act(() => void items()[0].dispatchEvent(over));
    expect([over.defaultPrevented, items()[0].classList.contains("import-pages__item--drop")]).toEqual([true, true]);
    act(() => void items()[0].dispatchEvent(dragEvent("drop")));
    expect(names()).toEqual(["Page 3", "Page 1", "Page 2"]);
    expect(items().map((item) => [item.querySelector(".import-pages__pos")!.textContent, item.querySelector(".import-pages__name")!.textContent])).toEqual([
      ["1", "Page 3"],
      ["2", "Page 1"],
      ["3", "Page 2"],
    ]);
    expect(root.querySelector(".import-pages__item--drop")).toBe(null);
  });

  it("task list: F2 renames, blanks keep the name, Escape abandons; the archetype is chosen per task", async () => {
    await addPages(2);
    mountDialog();
    const list = $(".import-tasks__list");
    act(() => $$(".import-tasks__item")[1].click());
    key(list, "ArrowUp");
    expect($$(".import-tasks__item")[0].getAttribute("aria-selected")).toBe("true");
    const rename = async (text: string, finish: string) => {
      key(list, "F2");
      const field = $<HTMLInputElement>(".import-tasks__rename");
      field.value = text;
      key(field, finish);
    };
    await rename("  Exercise 1 ", "Enter");
    await rename("   ", "Enter");
    await rename("Something else", "Escape");
    expect(importSession.pages.value[0].tasks.map((t) => t.name)).toEqual(["Exercise 1", "Task 2"]);

    const choice = $<HTMLSelectElement>(".import-tasks__archetype");
    expect([...choice.options].map((o) => o.textContent)).toEqual(["(no archetype)", "Fill-in exercise", "Plain text (OCR)"]);
    act(() => {
      choice.value = "plain-text";
      choice.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(importSession.pages.value[0].tasks[0].archetypeId).toBe("plain-text");
  });

  it("page view: a drag on the page draws a task; a too small one is dropped", async () => {
    await addPages(0);
    mountDialog();
    const overlay = $(".import-canvas__overlay");
    // At scale 1: the overlay is as large as the page.
    overlay.getBoundingClientRect = () => ({ left: 0, top: 0, width: 300, height: 200, right: 300, bottom: 200, x: 0, y: 0, toJSON() {} });
    const drag = (from: [number, number], to: [number, number]) =>
      act(() => {
        const at = ([x, y]: [number, number]) => ({ clientX: x, clientY: y, button: 0, pointerId: 1, bubbles: true, cancelable: true });
        overlay.dispatchEvent(new PointerEvent("pointerdown", at(from)));
        overlay.dispatchEvent(new PointerEvent("pointermove", at(to)));
        overlay.dispatchEvent(new PointerEvent("pointerup", at(to)));
      });
    drag([50, 50], [59, 90]);
    expect(importSession.taskCount.value).toBe(0);
    drag([115, 115], [100, 100]);
    expect(importSession.pages.value[0].tasks.map((t) => t.rect)).toEqual([[100, 100, 20, 20]]);
    expect(importSession.selectedTaskId.value).toBe(importSession.pages.value[0].tasks[0].id);
    key(overlay, "ArrowRight", { shiftKey: true });
    expect(importSession.pages.value[0].tasks[0].rect).toEqual([100, 100, 30, 20]);
  });
});

describe("PDF pages dialog", () => {
  function fakePdf(pageCount: number, failingPage = 0): OpenedPdf {
    const doc: OpenedPdf["doc"] = {
      render: async (n: number) => {
        if (n === failingPage) throw new PageDrawError({ reason: "time", seconds: 30 });
        return { image: { pixels: new Uint8ClampedArray(4), width: 100, height: 140 }, thumbnail: new Blob() };
      },
      thumbnail: async () => ({}) as ImageBitmap,
      close() {},
    };
    return { name: "exercises", pageCount, doc };
  }

  function mountPdf(pdf: OpenedPdf) {
    const host = fakeHost();
    const alert = vi.spyOn(host.dialogs, "alert");
    const onDone = vi.fn();
    const onCancel = vi.fn();
    thumbsAsked.length = 0;
    thumbsMade.length = 0;
    act(() => render(<PdfImportDialog pdf={pdf} host={host} onDone={onDone} onCancel={onCancel} />, root));
    return { alert, onDone, onCancel };
  }

  const importButton = () => $<HTMLButtonElement>(".pdf-dialog .print-dialog__btn--ok");
  const typeRange = (text: string) =>
    act(() => {
      const field = $<HTMLInputElement>(".pdf-dialog__range input");
      field.value = text;
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });

  it("a range that selects nothing disables the import; clearing the field keeps that selection", () => {
    mountPdf(fakePdf(10));
    expect(importButton().textContent).toBe("Import 10 pages");
    typeRange("1-3, 7");
    expect($(".pdf-dialog__count").textContent).toBe("4 of 10 selected");
    typeRange("20");
    expect($(".pdf-dialog__count").textContent).toBe("0 of 10 selected");
    expect(importButton().disabled).toBe(true);
    typeRange("");
    expect(importButton().disabled).toBe(true);
  });

  it("refuses more pages than the import holds before rendering any, and says the limit", async () => {
    await addPages(0, 0);
    const pdf = fakePdf(MAX_IMPORT_PAGES);
    const rendered = vi.spyOn(pdf.doc, "render");
    mountPdf(pdf);
    const limit = "At most 500 pages can wait in the import at once, and 2 pages are waiting: pick fewer pages.";
    expect([$(".pdf-dialog__limit").textContent, importButton().disabled]).toEqual([limit, true]);
    expect(importButton().getAttribute("aria-describedby")).toBe($(".pdf-dialog__limit").id);
    await expect(importPdfPages(pdf, [...Array(MAX_IMPORT_PAGES - 1).keys()], 200)).rejects.toThrow(limit);
    expect(rendered).not.toHaveBeenCalled();
    typeRange(`1-${MAX_IMPORT_PAGES - 2}`);
    expect([root.querySelector(".pdf-dialog__limit"), importButton().disabled]).toEqual([null, false]);
  });

  // Tiles come near the view when the test says so.
  class FakeObserver {
    static all: FakeObserver[] = [];
    targets = new Set<Element>();
    constructor(readonly callback: (entries: { target: Element; isIntersecting: boolean }[]) => void) {
      FakeObserver.all.push(this);
    }
    observe(target: Element) {
      this.targets.add(target);
    }
    unobserve(target: Element) {
      this.targets.delete(target);
    }
    disconnect() {
      this.targets.clear();
    }
  }
  /** Brings the tiles of these pages near the view and takes every other away. */
  const nearView = (...pages: number[]) =>
    act(() => {
      for (const observer of FakeObserver.all) {
        const page = (tile: Element) => Number(tile.querySelector(".pdf-dialog__page")?.textContent);
        observer.callback([...observer.targets].map((target) => ({ target, isIntersecting: pages.includes(page(target)) })));
      }
    });
  const drawnPages = () =>
    $$(".pdf-dialog__tile").flatMap((tile, i) => (tile.querySelector("canvas.pdf-dialog__thumb") ? [i + 1] : []));

  beforeEach(() => {
    FakeObserver.all = [];
    vi.stubGlobal("IntersectionObserver", FakeObserver);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("draws the thumbnails near the view one at a time in page order, and stops when the dialog goes", async () => {
    mountPdf(fakePdf(3));
    nearView(1, 2, 3);
    await settle();
    expect(thumbsAsked).toEqual([1]);
    releaseThumb();
    await settle();
    expect(thumbsAsked).toEqual([1, 2]);
    expect(drawnPages()).toEqual([1]);
    act(() => render(null, root));
    releaseThumb();
    await settle();
    expect(thumbsAsked).toEqual([1, 2]);
    // The thumbnail that came after the dialog went is let go.
    expect(thumbsMade[1]!.closed).toBe(true);
  });

  it("keeps thumbnails only for the tiles near the view, drawing them again when they come back", async () => {
    const draw = async () => {
      releaseThumb();
      await settle();
    };
    mountPdf(fakePdf(6));
    nearView(1, 2);
    await settle();
    await draw();
    await draw();
    expect(drawnPages()).toEqual([1, 2]);
    nearView(4, 5);
    await settle();
    expect(drawnPages()).toEqual([]);
    // Page 4's thumbnail comes after its tile went away again: it is let go, not shown.
    nearView(6);
    await draw();
    expect(thumbsMade.at(-1)).toMatchObject({ page: 4, closed: true });
    await draw();
    nearView(1, 6);
    await settle();
    await draw();
    expect(drawnPages()).toEqual([1, 6]);
    expect(thumbsAsked).toEqual([1, 2, 4, 6, 1]);
  });

  it("a long import renders the status line and the new pages, neither dialog nor the grid again for each page", async () => {
    const pages = 60;
    const { announce } = mountDialog();
    // Each page is drawn in a task of its own, so the dialogs may render in between.
    const pdf = fakePdf(pages);
    const draw = pdf.doc.render;
    pdf.doc.render = async (n, dpi) => {
      await new Promise((r) => setTimeout(r, 0));
      return draw(n, dpi);
    };
    act(() => void (waitingPdf.value = pdf));
    for (let i = 0; i < 3; i++) await settle();
    expect($$(".pdf-dialog__tile")).toHaveLength(pages);
    const before = { ...importStats };
    await act(() => importButton().click());
    for (let i = 0; i < 4 * pages && importSession.pages.value.length < pages; i++) await settle();
    await settle();
    expect(importSession.pages.value).toHaveLength(pages);
    expect(root.querySelector(".pdf-dialog")).toBe(null);
    expect($(".import-dialog__status").textContent).toBe(`${pages} pages, 0 tasks`);
    expect($$(".import-pages__item")).toHaveLength(pages);
    expect(announce).not.toHaveBeenCalled();
    // A handful each (the import starting and ending), none per page.
    const renders = {
      dialog: importStats.dialogRenders - before.dialogRenders,
      pdfDialog: importStats.pdfDialogRenders - before.pdfDialogRenders,
      tiles: importStats.tileRenders - before.tileRenders,
    };
    expect(renders.dialog).toBeLessThan(5);
    expect(renders.pdfDialog).toBeLessThan(5);
    expect(renders.tiles).toBeLessThan(5);
  });

  it("a thumbnail that arrives renders its own tile alone", async () => {
    mountPdf(fakePdf(60));
    for (let i = 0; i < 3; i++) await settle();
    nearView(1, 2, 3);
    await settle();
    const before = { ...importStats };
    for (let i = 0; i < 3; i++) {
      releaseThumb();
      await settle();
    }
    expect(drawnPages()).toEqual([1, 2, 3]);
    expect([importStats.pdfDialogRenders - before.pdfDialogRenders, importStats.tileRenders - before.tileRenders]).toEqual([0, 3]);
  });

  it("imports the picked pages in page order, named after the file", async () => {
    const { onDone } = mountPdf(fakePdf(3));
    typeRange("3 1");
    expect(importButton().textContent).toBe("Import 2 pages");
    await act(() => importButton().click());
    await settle();
    expect(onDone).toHaveBeenCalledWith(2);
    expect(names()).toEqual(["exercises – p. 1", "exercises – p. 3"]);
  });

  it("a page the reader cannot draw is not imported: an alert names it and the import goes on", async () => {
    const { alert, onDone } = mountPdf(fakePdf(3, 2));
    await act(() => importButton().click());
    await settle();
    expect(alert).toHaveBeenCalledWith("Could not render page 2 of exercises.pdf: it took longer than 30 seconds to draw.", "Import PDF pages");
    expect(onDone).toHaveBeenCalledWith(2);
    expect(names()).toEqual(["exercises – p. 1", "exercises – p. 3"]);
    expect(importSession.busy.value).toBeNull();
  });

  it("Cancel works while a page is drawn: the import ends there, the pages drawn before stay", async () => {
    const pdf = fakePdf(3);
    const draw = pdf.doc.render;
    let stuck = false;
    pdf.doc.render = (n, dpi) => (n === 2 ? new Promise(() => void (stuck = true)) : draw(n, dpi));
    const { alert, onDone, onCancel } = mountPdf(pdf);
    await act(() => importButton().click());
    await settle();
    expect([stuck, importButton().textContent]).toEqual([true, "Importing…"]);
    const cancel = $$(".pdf-dialog .print-dialog__btn--cancel").find((b) => b.textContent === "Cancel")!;
    expect(cancel.hasAttribute("disabled")).toBe(false);
    await act(() => cancel.click());
    await settle();
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect([onDone.mock.calls, alert.mock.calls]).toEqual([[], []]);
    expect(names()).toEqual(["exercises – p. 1"]);
    expect(importSession.busy.value).toBeNull();
  });
});
