// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { bookStore, startBookStore, createBook, rowSelection, type Row } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { EditorArea } from "./EditorArea";
import { commentButtonLook } from "./commentCell";
import { focusCell, focusNextRow, revealCell, startEditingRow, visibleRowIds } from "./cellFocus";
import { ROWS_PER_BLOCK } from "./nearRows";
import { acceptedDropIndex } from "./rowDrag";
import { editorStats } from "./stats";
import { Ribbon } from "./Ribbon";
import { defineMessage, localeSetting } from "../i18n";
import { actionRegistry } from "./actions";
import { droppedFilesHandlers, importOpeners } from "./importEntry";
import { ribbonTabRegistry } from "./ribbonTabs";
import { printEditorView } from "./exports";
import { previewService } from "./previewService";
import { uiState } from "./uiState";

startBookStore();

let root: HTMLElement;
const announce = vi.fn();
const host = {
  clipboard: { writeText: vi.fn(async () => {}), readText: vi.fn(async () => "") },
  dialogs: { confirm: vi.fn(async () => true), alert: vi.fn(async () => {}) },
  fileSystem: {},
} as never;

/** Lets 20 ms pass: on the clock, or on the test's own timers where it runs them. */
const frame = () => act(() => (vi.isFakeTimers() ? void vi.advanceTimersByTime(20) : new Promise<void>((r) => setTimeout(r, 20))));
/** Waits, a frame at a time, while `busy` holds (a bounded number of frames, so that a fault fails rather than hangs). */
async function waitWhile(busy: () => boolean) {
  for (let i = 0; i < 500 && busy(); i++) await frame();
}
/** Waits until the preview has built what changed: its build runs on a timer after the last change. */
const previewBuilt = () => waitWhile(() => previewService.stale.peek());
/** The page's timers and frames, run by the test from here on. */
const runTimersByHand = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
const rows = () => bookStore.activeNode.items;
const area = (id: string) => root.querySelector<HTMLTextAreaElement>(`[data-content-cell="${id}"] textarea`)!;
const trailingId = () => bookStore.trailingRow.peek().id;

async function key(target: Element, k: string, init: KeyboardEventInit = {}) {
  let event!: KeyboardEvent;
  await act(() => {
    event = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
  });
  await frame();
  return event;
}

/** Types text at the end of a row's text area, starting the edit like a key press does. */
async function type(id: string, text: string) {
  const el = area(id);
  el.focus();
  await key(el, text[0]!);
  await act(() => {
    const t = area(id);
    t.value += text;
    t.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await frame();
}

/** Gives the focus to a field outside the editor, where a book put in place leaves it. */
function focusOutside(): () => void {
  const field = document.createElement("input");
  document.body.append(field);
  field.focus();
  return () => field.remove();
}

async function load(data: Row[]) {
  await act(async () => {
    await bookStore.loadBook({ ...createBook(), documents: [{ id: "doc-1", name: "D", items: data, children: [] }] });
  });
  await frame();
}

beforeAll(() => {
  registerModules();
  registerTranslators();
});

beforeEach(async () => {
  announce.mockClear();
  root = document.createElement("div");
  document.body.append(root);
  await load([]);
  await act(() => {
    render(
      <>
        <Ribbon host={host} announce={announce} />
        <EditorArea host={host} announce={announce} />
      </>,
      root,
    );
  });
  await frame();
});

afterEach(async () => {
  await act(() => render(null, root));
  root.remove();
  uiState.setTab("home");
});

describe("typing rows", () => {
  it("focuses the first row at start, types into the trailing row and Enter commits it", async () => {
    expect(document.activeElement).toBe(area(trailingId()));
    const first = trailingId();
    await type(first, "Ahoj");
    expect(bookStore.trailingRow.peek().data).toBe("Ahoj");
    await key(area(first), "Enter");
    expect(rows().map((r) => [r.id, r.data])).toEqual([[first, "Ahoj"]]);
    expect(root.querySelector(`[data-braille-cell="${first}"]`)!.textContent).toMatch(/^[\u2800-\u28ff]+$/);
    expect(uiState.isEditing({ id: trailingId(), col: "content" })).toBe(true);
    expect(bookStore.modified.value).toBe(true);
  });

  it("Enter on a heading adds a text row being edited, as one step with the edit", async () => {
    await load([{ id: "h", type: "heading1", data: "Title" }]);
    await type("h", "!");
    await key(area("h"), "Enter");
    expect(rows().map((r) => [r.type, r.data])).toEqual([["heading1", "Title!"], ["text", ""]]);
    expect(uiState.isEditing({ id: rows()[1]!.id, col: "content" })).toBe(true);
    await act(() => uiState.exitEdit("none"));
    await act(() => void bookStore.undo());
    expect(rows().map((r) => [r.type, r.data])).toEqual([["heading1", "Title"]]);
  });

  it("Insert on the trailing row commits it once and goes on in the new trailing row", async () => {
    const first = trailingId();
    await type(first, "abc");
    await key(area(first), "Insert");
    expect(rows().map((r) => [r.id, r.data])).toEqual([[first, "abc"]]);
    expect(uiState.isEditing({ id: trailingId(), col: "content" })).toBe(true);
    await key(area(trailingId()), "Insert");
    expect(rows()).toHaveLength(2);
  });

  it("Escape restores the text and one undo brings the typing back", async () => {
    await load([{ id: "r", type: "text", data: "old" }]);
    await type("r", "new");
    expect(rows()[0]!.data).toBe("oldnew");
    await key(area("r"), "Escape");
    expect(rows()[0]!.data).toBe("old");
    expect(area("r").value).toBe("old");
    await act(() => void bookStore.undo());
    expect(rows()[0]!.data).toBe("oldnew");
  });

  it("drops the active cell when another document is shown or a book is loaded, even under the same id", async () => {
    await load([{ id: "r", type: "text", data: "x" }]);
    const done = focusOutside();
    const other = bookStore.addDocument("other");
    for (const change of [() => bookStore.setActiveDocument(other), () => load([{ id: "s", type: "text", data: "y" }])]) {
      await act(() => uiState.setActiveCell({ id: "r", col: "content" }));
      await act(change);
      expect(uiState.activeCell.value).toBeNull();
    }
    done();
  });

  it("focus sent to the pane that holds the editor lands in the first row, or in the trailing row of an empty document", async () => {
    const pane = document.createElement("div");
    pane.tabIndex = -1;
    document.body.append(pane);
    pane.append(root);
    for (const [data, first] of [
      [[{ id: "a", type: "heading1", data: "A" }, { id: "b", type: "text", data: "B" }], () => "a"],
      [[], trailingId],
    ] as const) {
      await load([...data]);
      root.querySelector<HTMLElement>(".editor-hints .ribbon-link:not(:disabled)")?.focus();
      await act(() => pane.focus());
      expect(document.activeElement).toBe(area(first()));
    }
    document.body.append(root);
    pane.remove();
  });

  it("a book or document shown instead of the one with the focused row takes the focus to its row; focus elsewhere stays", async () => {
    await load([{ id: "a", type: "text", data: "A" }]);
    area("a").focus();
    // As New and Open do.
    await load([{ id: "b", type: "text", data: "B" }]);
    await frame();
    expect(document.activeElement).toBe(area("b"));
    // As deleting the active document from the ribbon does.
    const other = bookStore.addDocument("other");
    await act(() => bookStore.setActiveDocument(other));
    await frame();
    expect(document.activeElement).toBe(area(trailingId()));

    const done = focusOutside();
    const field = document.activeElement;
    await load([{ id: "c", type: "text", data: "C" }]);
    await frame();
    expect(document.activeElement).toBe(field);
    done();
  });

  it("Ctrl+2 makes a heading as an undoable step and the ribbon follows the row's tab", async () => {
    await load([{ id: "r", type: "text", data: "x" }]);
    area("r").focus();
    await key(area("r"), "2", { ctrlKey: true });
    expect(rows()[0]!.type).toBe("heading2");
    await key(area("r"), "z", { ctrlKey: true });
    expect(rows()[0]!.type).toBe("text");
    await key(area("r"), "m", { ctrlKey: true });
    await type("r", "1");
    expect(root.querySelector("#ribbon-tab-math")).not.toBeNull();
    expect(uiState.activeTab.value).toBe("math");
    await key(area("r"), "Escape");
    expect(uiState.activeTab.value).toBe("home");
  });

  it.each([
    ["+", { code: "Digit1" }, "heading1"],
    ["3", { code: "Digit3", shiftKey: true }, "heading3"],
    ["é", { code: "Digit0" }, "text"],
    ["2", { code: "Numpad2" }, "heading2"],
  ])("Ctrl with the key that carries the digit sets the row type, whatever it types (%s)", async (k, init, type) => {
    await load([{ id: "r", type: "math", data: "x" }]);
    area("r").focus();
    await key(area("r"), k, { ctrlKey: true, ...init });
    expect(rows()[0]!.type).toBe(type);
  });

  it("Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y act on the book from outside the editor, but not in a text field, and take the focus to the row", async () => {
    await load([{ id: "r", type: "text", data: "x" }]);
    area("r").focus();
    await key(area("r"), "2", { ctrlKey: true, code: "Digit2" });
    const button = document.createElement("button");
    document.body.append(button);
    const leaveField = focusOutside();
    await key(document.activeElement!, "z", { ctrlKey: true });
    expect(rows()[0]!.type).toBe("heading2");
    leaveField();
    button.focus();
    await key(button, "z", { ctrlKey: true });
    expect(rows()[0]!.type).toBe("text");
    expect(document.activeElement).toBe(area("r"));
    for (const init of [{ key: "z", shiftKey: true }, { key: "y" }]) {
      button.focus();
      await key(button, init.key, { ctrlKey: true, ...init });
      expect(rows()[0]!.type).toBe("heading2");
      await key(button, "z", { ctrlKey: true });
    }
    button.remove();
  });

  it("undo from the ribbon while editing first records the edit, so redo can bring it back", async () => {
    await load([{ id: "r", type: "text", data: "a" }]);
    await type("r", "b");
    const undo = [...root.querySelectorAll<HTMLButtonElement>(".ribbon-btn")].find((b) => b.textContent === "Undo")!;
    await act(() => undo.click());
    await frame();
    expect(rows()[0]!.data).toBe("a");
    await act(() => void bookStore.redo());
    expect(rows()[0]!.data).toBe("ab");
  });

  it("a click on a row handle during an edit commits it", async () => {
    await load([{ id: "r", type: "text", data: "a" }, { id: "s", type: "text", data: "z" }]);
    await type("r", "b");
    const handle = root.querySelectorAll<HTMLElement>(".editor-row__cell--handle")[1]!;
    await act(() => handle.click());
    expect(rowSelection.isSelected("s")).toBe(true);
    await act(() => void bookStore.undo());
    expect(rows()[0]!.data).toBe("a");
  });
});

describe("cutting a content cell", () => {
  it("puts the text on the clipboard and empties the cell as a step of its own, which undo takes back", async () => {
    await load([{ id: "r", type: "text", data: "a" }]);
    await type("r", "b");
    await act(() => uiState.exitEdit("none"));
    expect(rows()[0]!.data).toBe("ab");
    const write = vi.mocked((host as { clipboard: { writeText: (t: string) => Promise<void> } }).clipboard.writeText);
    write.mockClear();
    await key(area("r"), "x", { ctrlKey: true });
    expect(write).toHaveBeenCalledWith("ab");
    expect(rows()[0]!.data).toBe("");
    // Apart from the edit before it: one undo brings the cut text back, the next the text before the edit.
    await key(area("r"), "z", { ctrlKey: true });
    expect(rows()[0]!.data).toBe("ab");
    await key(area("r"), "y", { ctrlKey: true });
    expect(rows()[0]!.data).toBe("");
    await key(area("r"), "z", { ctrlKey: true });
    await key(area("r"), "z", { ctrlKey: true });
    expect(rows()[0]!.data).toBe("a");
  });

  it("removes nothing and says so when the clipboard cannot be written", async () => {
    await load([{ id: "r", type: "text", data: "keep" }]);
    const { clipboard, dialogs } = host as { clipboard: { writeText: () => Promise<void> }; dialogs: { alert: () => Promise<void> } };
    vi.mocked(clipboard.writeText).mockRejectedValueOnce(new Error("no clipboard"));
    vi.mocked(dialogs.alert).mockClear();
    area("r").focus();
    await key(area("r"), "x", { ctrlKey: true });
    expect(rows()[0]!.data).toBe("keep");
    expect(bookStore.canUndo.value).toBe(false);
    expect(dialogs.alert).toHaveBeenCalledWith("Nothing was cut: the clipboard could not be written (no clipboard).", "Error");
  });
});

describe("safe rendering", () => {
  it("shows row text, unknown controls and markup as plain text", async () => {
    await load([
      { id: "m", type: "text", data: "<b>bold</b><img src=x onerror=alert(1)>" },
      { id: "u", type: "text", data: 'TE1[{"type":"control","control":"no-such-thing"},{"type":"char","character":"a"}]' },
      { id: "t", type: "no-such-type", data: "<i>x</i>" },
    ]);
    expect(root.querySelector(".row-list b, .row-list img, .row-list i")).toBeNull();
    expect(root.querySelector('[data-content-cell="m"] .te__view')!.textContent).toContain("<b>bold</b>");
    expect(root.querySelector('[data-content-cell="u"] .te-tok--ctrl')!.textContent).toBe("no-such-thing");
    expect(root.querySelector('[data-braille-cell="t"]')!.textContent).toBe("<i>x</i>");
  });

  it("accepts only the grid's own row drags, in range", () => {
    const list: Row[] = [{ id: "a", type: "text", data: "" }, { id: "b", type: "text", data: "" }];
    expect(acceptedDropIndex("1", list, "b")).toBe(1);
    expect(acceptedDropIndex("1", list, null)).toBeNull();
    expect(acceptedDropIndex("7", list, "b")).toBeNull();
    expect(acceptedDropIndex("1", list, "a")).toBeNull();
    expect(acceptedDropIndex("-1", list, "a")).toBeNull();
    expect(acceptedDropIndex("hello", list, "a")).toBeNull();
  });

  it("a drop of text from outside moves no row", async () => {
    await load([{ id: "a", type: "text", data: "1" }, { id: "b", type: "text", data: "2" }]);
    const line = root.querySelectorAll(".editor-row")[1]!;
    const drop = new Event("drop", { bubbles: true, cancelable: true }) as DragEvent;
    Object.defineProperty(drop, "dataTransfer", { value: { getData: () => "0", types: ["text/plain"] } });
    await act(() => void line.dispatchEvent(drop));
    expect(rows().map((r) => r.id)).toEqual(["a", "b"]);
  });
});

describe("rows away from the view", () => {
  // Blocks of rows stand 1000 px apart below a view 800 px high: the first two
  // blocks are near it, the later ones far.
  const COUNT = ROWS_PER_BLOCK * 4;
  const id = (i: number) => `r${i}`;
  const boxes = function (this: Element) {
    const at = (top: number, height: number) => ({ top, bottom: top + height, left: 0, right: 0, width: 0, height, x: 0, y: top }) as DOMRect;
    if (this.classList.contains("editor-area")) return at(0, 800);
    if (this.classList.contains("row-list__block")) return at(1000 * [...this.parentElement!.querySelectorAll(".row-list__block")].indexOf(this) - scrolled, 1000);
    return at(0, 0);
  };
  const full = (i: number) => area(id(i)) !== null;
  let scrolled = 0;
  let unfocus = () => {};

  beforeEach(async () => {
    scrolled = 0;
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(boxes);
    // No row is held in full for having the focus.
    unfocus = focusOutside();
    await load(Array.from({ length: COUNT }, (_, i) => ({ id: id(i), type: i % 10 === 0 ? "heading1" : "text", data: `line ${i}` })));
  });
  afterEach(() => {
    vi.restoreAllMocks();
    unfocus();
  });

  /** Waits, a frame at a time, until the rows near the view have come up in full. */
  const settled = async () => {
    for (let i = 0; i < 100 && !full(2 * ROWS_PER_BLOCK - 1); i++) await frame();
  };

  it("keep only their height in the page and their place in the row order; a print shows them in light cells", async () => {
    await settled();
    expect([full(0), full(2 * ROWS_PER_BLOCK - 1), full(2 * ROWS_PER_BLOCK), full(COUNT - 1)]).toEqual([true, true, false, false]);
    expect(visibleRowIds()).toEqual([...Array.from({ length: COUNT }, (_, i) => id(i)), trailingId()]);
    const far = 2 * ROWS_PER_BLOCK + 10;
    const cells = () => [`data-content-cell`, `data-type-cell`, `data-braille-cell`].map((a) => root.querySelector(`[${a}="${id(far)}"]`)?.textContent);
    expect(cells()).toEqual([undefined, undefined, undefined]);
    expect(root.querySelectorAll(".editor-row").length).toBe(2 * ROWS_PER_BLOCK + 1);
    expect([...root.querySelectorAll(".row-list__block--far")].map((b) => [b.childElementCount, (b as HTMLElement).style.getPropertyValue("--block-height")])).toEqual([
      [0, `${ROWS_PER_BLOCK * 37}px`],
      [0, `${ROWS_PER_BLOCK * 37}px`],
    ]);

    let printed: [number, (string | undefined)[]] | null = null;
    const print = vi.fn(() => (printed = [root.querySelectorAll(".editor-row").length, cells()]));
    window.print = print;
    try {
      await printEditorView();
    } finally {
      delete (window as { print?: unknown }).print;
    }
    expect(print).toHaveBeenCalledOnce();
    expect(printed![0]).toBe(COUNT + 1);
    expect(printed![1].slice(0, 2)).toEqual([`line ${far}`, "Heading 1"]);
    expect(printed![1][2]).toMatch(/^[\u2800-\u28ff ]+$/);
    await frame();
    expect(root.querySelectorAll(".editor-row").length).toBe(2 * ROWS_PER_BLOCK + 1);
  });

  it("name the type cell by the row's type in light rows as in full ones", async () => {
    await settled();
    const far = 2 * ROWS_PER_BLOCK;
    const names = () => [0, 1, far, far + 1].map((i) => root.querySelector(`[data-type-cell="${id(i)}"]`)?.getAttribute("aria-label"));
    expect(names().slice(0, 2)).toEqual(["Heading 1", "Text"]);
    let printed: unknown = null;
    window.print = vi.fn(() => (printed = [names(), !!root.querySelector(`[data-type-cell="${id(far)}"]`)?.closest("[data-light-row]")]));
    try {
      await printEditorView();
    } finally {
      delete (window as { print?: unknown }).print;
    }
    expect(printed).toEqual([["Heading 1", "Text", "Heading 1", "Text"], true]);
  });

  it("show what a row holds as text in light cells, markup and quotes included", async () => {
    const hostile = `<img src=x onerror="window.hit=1">"' & </td>`;
    const far = 3 * ROWS_PER_BLOCK;
    const rows = Array.from({ length: COUNT }, (_, i) => ({ id: id(i), type: "text", data: `line ${i}` }) as Row);
    rows[far] = { id: `${id(far)}"<b>`, type: "text", data: hostile, comment: hostile };
    await load(rows);
    let seen: unknown = null;
    window.print = vi.fn(() => {
      const cell = [...root.querySelectorAll("[data-content-cell]")].find((c) => c.getAttribute("data-content-cell") === rows[far]!.id);
      const line = cell?.closest("tr");
      seen = [line?.hasAttribute("data-light-row"), cell?.textContent, line?.querySelector(".comment-circle")?.getAttribute("title"), root.querySelectorAll("img, b").length];
    });
    try {
      await printEditorView();
    } finally {
      delete (window as { print?: unknown }).print;
    }
    expect(seen).toEqual([true, hostile, hostile, 0]);
  });

  it("that come near while the view scrolls show light rows, in full once it rests, and at once under the pointer", async () => {
    await settled();
    // Nothing of the grid is left to the clock when the test starts drawing the frames itself.
    await previewBuilt();
    const later = 2 * ROWS_PER_BLOCK;
    const first = () => root.querySelector(".row-list__block")!;
    // The clock stands still until the view is let rest, so that it rests when the test says, however slow the machine.
    let now = performance.now();
    let resting = false;
    const clock = vi.spyOn(performance, "now").mockImplementation(() => now);
    runTimersByHand();
    try {
      // One frame drawn, then the work the page does once a frame is drawn.
      const drawFrame = () =>
        act(() => {
          if (resting) now += 16;
          vi.advanceTimersToNextFrame();
          vi.advanceTimersByTime(1);
        });
      const scrollTo = async (y: number) => {
        await act(() => {
          scrolled = y;
          document.dispatchEvent(new Event("scroll"));
        });
        await drawFrame();
      };
      // While scrolling, rows within a screen and a half come near, a few a frame, from
      // the view outwards; a gap keeps the place of the others.
      await scrollTo(1100);
      const block = () => root.querySelector(`[data-content-cell="${id(later)}"]`)?.closest("tbody");
      expect([!!block(), !!root.querySelector(`[data-content-cell="${id(later + 45)}"]`), !!block()?.querySelector(".row-list__gap")]).toEqual([true, false, true]);
      // The view moves down past the first block's reach.
      await scrollTo(2300);
      for (let i = 0; i < 10; i++) await drawFrame();
      // A block the view left keeps its rows in full until the view rests.
      expect([first().classList.contains("row-list__block--far"), full(0)]).toEqual([false, true]);
      expect(block()!.classList.contains("row-list__block--far")).toBe(false);
      expect([full(later), full(later + 1), root.querySelector(`[data-content-cell="${id(later)}"]`)!.textContent]).toEqual([false, false, `line ${later}`]);
      await act(() => void root.querySelector(`[data-content-cell="${id(later + 1)}"]`)!.dispatchEvent(new Event("pointerover", { bubbles: true })));
      expect([full(later), full(later + 1)]).toEqual([false, true]);
      resting = true;
      for (let i = 0; i < 100 && !(full(later) && full(COUNT - 1) && !full(0)); i++) await drawFrame();
      expect([full(later), full(COUNT - 1), full(0), first().childElementCount]).toEqual([true, true, false, 0]);
    } finally {
      vi.useRealTimers();
      clock.mockRestore();
    }
  });

  it("let go of the rows held while scrolling once the view rests, also after a jump back to rows already in full", async () => {
    await settled();
    const clock = vi.spyOn(performance, "now").mockReturnValue(performance.now());
    try {
      await act(() => {
        scrolled = 2300;
        document.dispatchEvent(new Event("scroll"));
      });
      for (let i = 0; i < 10; i++) await frame();
      expect(root.querySelector(`[data-content-cell="${id(3 * ROWS_PER_BLOCK)}"]`)).not.toBeNull();
      await act(() => {
        scrolled = 0;
        document.dispatchEvent(new Event("scroll"));
      });
      await frame();
    } finally {
      clock.mockRestore();
    }
    const holding = () => [...root.querySelectorAll(".row-list__block")].map((b) => b.childElementCount > 0);
    for (let i = 0; i < 100 && holding()[3]; i++) await frame();
    expect(holding()).toEqual([true, true, false, false]);
  });

  it.each([
    ["focusing its content cell", (i: number) => focusCell(id(i), "content")],
    ["moving down from the row before it", (i: number) => focusNextRow(id(i - 1), "content")],
    ["revealing it, as the panels' jumps do", (i: number) => revealCell(id(i), "content")],
  ])("become full rows on %s, with the focus in the text", async (_, go) => {
    const far = 3 * ROWS_PER_BLOCK + 5;
    if (far - 1 >= 2 * ROWS_PER_BLOCK) await act(() => void focusCell(id(far - 1), "content"));
    await act(() => void go(far));
    await frame();
    expect(full(far)).toBe(true);
    expect(area(id(far)).closest(".row-list__block--far")).toBeNull();
    expect(document.activeElement).toBe(area(id(far)));
    expect(uiState.activeCell.peek()).toEqual({ id: id(far), col: "content" });
  });

  it("a far row asked to be edited is edited in full and takes typing into the book", async () => {
    const far = COUNT - 3;
    await act(() => startEditingRow(id(far)));
    await frame();
    expect(uiState.isEditing({ id: id(far), col: "content" })).toBe(true);
    expect(document.activeElement).toBe(area(id(far)));
    await type(id(far), "!");
    expect(rows()[far]!.data).toBe(`line ${far}!`);
  });

  it("typing renders the edited row alone", async () => {
    await settled();
    await previewBuilt();
    // Whatever the key sets going (rows coming near or up, the preview of the edit) is run to its end before the count.
    runTimersByHand();
    try {
      area(id(3)).focus();
      await key(area(id(3)), "x");
      await act(() => void vi.runAllTimers());
      const before = editorStats.rowRenders;
      await act(() => {
        const t = area(id(3));
        t.value += "yz";
        t.dispatchEvent(new Event("input", { bubbles: true }));
      });
      await frame();
      expect(editorStats.rowRenders - before).toBe(1);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("palettes", () => {
  it("a chemistry button on a row not being edited starts editing and appends its text", async () => {
    await load([{ id: "c", type: "chemistry", data: "H" }]);
    area("c").focus();
    await frame();
    await act(() => uiState.setTab("chemistry"));
    await frame();
    const cl = [...root.querySelectorAll<HTMLButtonElement>(".ribbon-btn--symbol")].find((b) => b.textContent === "Cl")!;
    await act(() => cl.click());
    await frame();
    expect(rows()[0]!.data).toBe("HCl");
    expect(uiState.isEditing({ id: "c", col: "content" })).toBe(true);
  });

  it("Ctrl+Space opens the symbol palette; choosing an entry inserts it and remembers it", async () => {
    await load([{ id: "r", type: "text", data: "" }]);
    area("r").focus();
    await key(area("r"), " ", { ctrlKey: true });
    const input = root.querySelector<HTMLInputElement>(".palette__input")!;
    await act(() => {
      input.value = "infinity";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await key(input, "Enter");
    expect(root.querySelector(".palette")).toBeNull();
    expect(rows()[0]!.data).toBe("∞");
    expect(announce).toHaveBeenCalledWith("Inserted Infinity");
  });
});

describe("ribbon", () => {
  it("labels the shared symbols tab with the row type and follows the row into More types", async () => {
    await load([{ id: "c", type: "calendar", data: "" }, { id: "h", type: "chemistry", data: "" }, { id: "t", type: "text", data: "" }]);
    area("c").focus();
    await frame();
    const tab = root.querySelector("#ribbon-tab-special")!;
    expect(tab.textContent).toBe("Calendar");
    expect(tab.getAttribute("title")).toBe("Calendar tools for the active row");
    const select = () => root.querySelector<HTMLSelectElement>(".ribbon-select")!;
    area("t").focus();
    await frame();
    expect(root.querySelector("#ribbon-tab-special")).toBeNull();
    expect(select().value).toBe("");
    area("h").focus();
    await frame();
    expect(select().value).toBe("chemistry");
    expect([...select().querySelectorAll("optgroup")].map((g) => g.label)).toEqual(["Basic", "Science", "Music", "Other"]);
  });

  it("shows a tab registered after mount: new ones after the fixed tabs, the Book tab's content in its place", async () => {
    await load([{ id: "m", type: "math", data: "" }]);
    area("m").focus();
    await key(area("m"), "x");
    const ids = () => [...root.querySelectorAll('[role="tab"]')].map((t) => t.id.replace("ribbon-tab-", ""));
    expect(ids()).toEqual(["home", "book", "view", "math"]);
    const removals = [
      ribbonTabRegistry.register({ id: "book", label: defineMessage("ribbon.tab.book", "Book"), contextual: false, content: () => <p class="book-tab" /> }),
      ribbonTabRegistry.register({ id: "extra", label: defineMessage("common.ok", "OK"), contextual: false, content: () => null }),
    ];
    await frame();
    expect(ids()).toEqual(["home", "book", "view", "extra", "math"]);
    await act(() => root.querySelector<HTMLElement>("#ribbon-tab-book")!.click());
    expect(root.querySelector(".book-tab")).not.toBeNull();
    await act(() => removals.forEach((remove) => remove()));
    expect(ids()).toEqual(["home", "view", "math"]);
  });

  it("runs a registered action on its key", async () => {
    const done: string[] = [];
    const remove = actionRegistry.register({
      id: "test.sort",
      label: defineMessage("common.ok", "OK"),
      shortcut: "Alt+S",
      keyScope: "editor",
      matches: (e, place) => e.altKey && e.key === "s" && !place.typing,
      perform: ({ announce }) => (done.push("sorted"), announce("sorted")),
    });
    const event = await key(root.querySelector(".editor-area")!, "s", { altKey: true });
    remove();
    expect([done, event.defaultPrevented, announce.mock.calls.at(-1)?.[0]]).toEqual([["sorted"], true, "sorted"]);
  });

  it("the Import button and files dropped onto the editor reach the registered import entry points", async () => {
    const events: string[] = [];
    const importButton = () => [...root.querySelectorAll<HTMLButtonElement>(".ribbon-btn")].find((b) => b.textContent === "Import")!;
    // With nothing to open, the button says so by being disabled.
    expect(importButton().disabled).toBe(true);
    const stop = [
      importOpeners.register({ id: "test", open: () => events.push("open") }),
      droppedFilesHandlers.register({ id: "test", take: (images, pdf) => events.push(`take ${images.length} ${pdf?.name ?? "-"}`) }),
    ];
    await frame();
    await act(() => importButton().click());
    const drop = (files: File[]) => {
      const event = new Event("drop", { bubbles: true, cancelable: true }) as DragEvent;
      Object.defineProperty(event, "dataTransfer", { value: { files, types: ["Files"] } });
      root.querySelector(".editor-area")!.dispatchEvent(event);
    };
    await act(() => drop([new File(["x"], "notes.txt", { type: "text/plain" })]));
    await act(() => drop([new File(["x"], "a.png", { type: "image/png" }), new File(["x"], "b.PDF")]));
    stop.forEach((s) => s());
    expect(events).toEqual(["open", "open", "take 1 b.PDF"]);
  });

  it("the music palette inserts notes of the chosen length", async () => {
    await load([{ id: "m", type: "music", data: "" }]);
    area("m").focus();
    await frame();
    await act(() => uiState.setTab("music"));
    await frame();
    const button = (title: string) => [...root.querySelectorAll<HTMLButtonElement>(".ribbon__panel .ribbon-btn")].find((b) => b.title === title)!;
    await act(() => button("Eighth").click());
    await act(() => button("D Eighth").click());
    await act(() => button("Eighth rest").click());
    await frame();
    expect(rows()[0]!.data).toBe('TE1[{"type":"control","control":"m-n-d8"},{"type":"control","control":"m-r-8"}]');
  });
});

describe("cells and dialogs", () => {
  it("typing into a type cell and Enter sets the first match and starts editing the content", async () => {
    await load([{ id: "r", type: "text", data: "x" }]);
    const cell = root.querySelector<HTMLElement>('[data-type-cell="r"]')!;
    cell.focus();
    await key(cell, "m");
    const input = cell.querySelector<HTMLInputElement>("input")!;
    await act(() => {
      input.value = "mat";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect([...cell.querySelectorAll(".type-cell__option")].map((o) => o.textContent)).toContain("Math");
    await key(input, "Enter");
    expect(rows()[0]!.type).toBe("math");
    expect(uiState.isEditing({ id: "r", col: "content" })).toBe(true);
    // Set from the type cell of a document row: not on the undo history.
    expect(bookStore.canUndo.value).toBe(false);
  });

  it("a type chosen in the trailing row's type cell commits that row and edits it", async () => {
    const id = trailingId();
    const cell = root.querySelector<HTMLElement>(`[data-type-cell="${id}"]`)!;
    cell.focus();
    await key(cell, "m");
    const input = cell.querySelector<HTMLInputElement>("input")!;
    await act(() => {
      input.value = "math";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await key(input, "Enter");
    expect(rows().map((r) => [r.id, r.type])).toEqual([[id, "math"]]);
    expect(uiState.isEditing({ id, col: "content" })).toBe(true);
  });

  it.each(["Delete", "Backspace"])("Ctrl+%s deletes the selected rows", async (k) => {
    await load([
      { id: "a", type: "text", data: "1" },
      { id: "b", type: "text", data: "2" },
      { id: "c", type: "text", data: "3" },
    ]);
    await act(() => {
      rowSelection.selectOne("a");
      rowSelection.selectRange(["a", "b", "c"], "b");
    });
    await key(root.querySelector(".row-list")!, k, { ctrlKey: true });
    expect(rows().map((r) => r.id)).toEqual(["c"]);
  });

  it("Escape in a type cell keeps the type and shows its name again", async () => {
    await load([{ id: "r", type: "heading2", data: "x" }]);
    const cell = root.querySelector<HTMLElement>('[data-type-cell="r"]')!;
    const input = cell.querySelector<HTMLInputElement>("input")!;
    expect(input.value).toBe("Heading 2");
    cell.focus();
    await key(cell, "F2");
    await act(() => {
      input.value = "zzz";
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await key(input, "Escape");
    expect(rows()[0]!.type).toBe("heading2");
    expect(input.value).toBe("Heading 2");
  });

  it("shows and copies a row's braille at the line length of the book's pages", async () => {
    await load([{ id: "h", type: "hr", data: "" }]);
    const cell = () => root.querySelector<HTMLElement>('[data-braille-cell="h"]')!;
    for (const [max, cells] of [[30, 30], [0, 42], [60, 42]] as const) {
      // A4 landscape with 20 mm margins holds 42 cells; 0 asks for as many as fit.
      await act(() => bookStore.updateLayout({ maxCharsPerLine: max }));
      expect([max, [...cell().textContent!].length]).toEqual([max, cells]);
      cell().focus();
      await key(cell(), "c", { ctrlKey: true });
      await frame();
      expect((host as { clipboard: { writeText: unknown } }).clipboard.writeText).toHaveBeenLastCalledWith(cell().textContent);
    }
    await act(() => bookStore.updateLayout({ maxCharsPerLine: 40 }));
  });

  it("Ctrl+A in a cell that is not being edited selects every row of the document", async () => {
    await load(["a", "b", "c"].map((id) => ({ id, type: "text", data: id })));
    const cell = root.querySelector<HTMLElement>('[data-braille-cell="b"]')!;
    cell.focus();
    await key(cell, "a", { ctrlKey: true });
    expect([...rowSelection.selectedIds.value]).toEqual(["a", "b", "c"]);
    // Inside text being edited, Ctrl+A is the text area's.
    await act(() => rowSelection.clear());
    await type("a", "x");
    await key(area("a"), "a", { ctrlKey: true });
    expect(rowSelection.selectedIds.value.size).toBe(0);
  });

  it("a page break row's braille cell shows no form feed", async () => {
    await load([{ id: "p", type: "page-break", data: "" }]);
    expect(root.querySelector('[data-braille-cell="p"]')!.textContent).toBe("");
  });

  it("marks where a page starts once the preview is built, and keeps the mark through an edit that moves no page", async () => {
    await load([
      { id: "a", type: "text", data: "one" },
      { id: "p", type: "page-break", data: "" },
      { id: "b", type: "text", data: "two" },
    ]);
    const marks = () => [...root.querySelectorAll(".page-break[aria-label]")].map((m) => m.getAttribute("aria-label"));
    await previewBuilt();
    expect(marks()).toEqual(["Page 2 starts here"]);
    await type("b", " more");
    await previewBuilt();
    expect(marks()).toEqual(["Page 2 starts here"]);
    await act(() => bookStore.loadBook({ ...createBook(), documents: [{ id: "doc-1", name: "D", items: [{ id: "a", type: "text", data: "one" }], children: [] }] }));
    await previewBuilt();
    expect(marks()).toEqual([]);
  });

  it("marks untranslatable characters in the braille cell", async () => {
    await load([{ id: "r", type: "text", data: "a\u4e00b\u4e8c" }]);
    const cell = root.querySelector('[data-braille-cell="r"]')!;
    expect(cell.querySelectorAll(".braille-cell__unknown")).toHaveLength(2);
    expect(cell.getAttribute("aria-label")).toBe("Braille output, 2 untranslatable character(s)");
  });

  it("F1 opens the shortcuts in their group order, and keys inside it do not reach the editor", async () => {
    await key(window as never, "F1");
    const dialog = root.querySelector(".shortcuts-dialog")!;
    expect([...dialog.querySelectorAll("h3")].map((h) => h.textContent)).toEqual(["Editing", "Rows", "Row type", "File", "View"]);
    // The list takes the focus; a key list is cut into keys, each kept on one line.
    expect(document.activeElement).toBe(dialog.querySelector(".shortcuts-dialog__scroll"));
    const keys = (text: string) =>
      [...dialog.querySelectorAll("kbd")].filter((k) => k.textContent === text).map((k) => [...k.querySelectorAll(".shortcuts-dialog__key")].map((p) => p.textContent));
    expect(["Type / F2 / Enter", "↑ ↓ ← →", "F4, F6 – F10", "Ctrl+S / Ctrl+Shift+S"].map(keys)).toEqual([
      [["Type /", "F2 /", "Enter"]],
      [["↑ ↓ ← →"]],
      [["F4,", "F6 – F10"]],
      [["Ctrl+S /", "Ctrl+Shift+S"]],
    ]);
    const save = vi.fn();
    window.addEventListener("keydown", save);
    await key(dialog, "s", { ctrlKey: true });
    window.removeEventListener("keydown", save);
    expect(save).not.toHaveBeenCalled();
    await act(() => (dialog.querySelector(".print-dialog__btn--ok") as HTMLButtonElement).click());
    expect(root.querySelector(".shortcuts-dialog")).toBeNull();
    await key(window as never, "F1", { ctrlKey: true });
    expect(uiState.ribbonCollapsed.value).toBe(true);
    await act(() => uiState.toggleRibbonCollapsed());
  });

  it("the hints of an empty document open the panels this build has, and offer the others disabled", async () => {
    const shown: string[] = [];
    // A build with a Source panel and no Assistant panel, and no import dialog.
    const hasPanel = (id: string) => id === "source";
    await act(() => render(<EditorArea host={host} announce={announce} showPanel={(id) => shown.push(id)} hasPanel={hasPanel} />, root));
    const links = [...root.querySelectorAll<HTMLButtonElement>(".editor-hints .ribbon-link")];
    expect(links.map((l) => l.disabled)).toEqual([true, false, true, false]);
    await act(() => links.forEach((l) => l.click()));
    expect(shown).toEqual(["source"]);
    expect(announce.mock.calls.map((c) => c[0])).toEqual(["Source panel shown"]);
  });

  it("writes a comment as it is typed, outside the undo history", async () => {
    await load([{ id: "r", type: "text", data: "x" }]);
    await act(() => root.querySelector<HTMLButtonElement>(".comment-circle")!.click());
    const text = root.querySelector<HTMLTextAreaElement>(".comment-dialog textarea")!;
    await act(() => {
      text.value = "note";
      text.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(rows()[0]!.comment).toBe("note");
    expect(bookStore.canUndo.value).toBe(false);
    await act(() => root.querySelector<HTMLButtonElement>(".comment-dialog__save")!.click());
    expect(root.querySelector(".comment-circle--active")!.getAttribute("title")).toBe("note");
    await act(() => root.querySelector<HTMLButtonElement>(".comment-circle")!.click());
    await act(() => root.querySelector<HTMLButtonElement>(".comment-dialog__delete")!.click());
    expect("comment" in rows()[0]!).toBe(false);
    await frame();
    expect(root.querySelector(".comment-circle--active")).toBeNull();
  });

  it("names the comment buttons in the interface's language", () => {
    localeSetting.set("cs");
    try {
      expect([commentButtonLook(undefined)["aria-label"], commentButtonLook("note")["aria-label"], commentButtonLook("note").title]).toEqual([
        "Přidat komentář",
        "Upravit komentář",
        "note",
      ]);
    } finally {
      localeSetting.set("auto");
    }
  });

  it("every row's comment is a cell the keys reach, and Shift+F2 opens it in a dialog named for its row", async () => {
    await load([
      { id: "a", type: "text", data: "one" },
      { id: "b", type: "text", data: "two", comment: "note" },
    ]);
    const comment = (id: string) => root.querySelector<HTMLElement>(`[data-comment-cell="${id}"]`)!;
    const focused = () => {
      const el = document.activeElement;
      return el?.getAttribute("data-comment-cell") ?? el?.getAttribute("data-type-cell") ?? el?.closest("[data-content-cell]")?.getAttribute("data-content-cell");
    };
    // Tab from a row's last cell goes on to the next row's comment, then to its type cell; Shift+Tab and the arrows come back.
    await act(() => void focusCell("a", "braille"));
    await key(document.activeElement!, "Tab");
    expect([focused(), document.activeElement]).toEqual(["b", comment("b")]);
    await key(comment("b"), "Tab");
    expect([focused(), document.activeElement?.hasAttribute("data-type-cell")]).toEqual(["b", true]);
    await key(document.activeElement!, "ArrowLeft");
    expect(document.activeElement).toBe(comment("b"));
    await key(comment("b"), "ArrowUp");
    expect(document.activeElement).toBe(comment("a"));
    expect(uiState.activeCell.value).toEqual({ id: "a", col: "comment" });
    // The trailing row has no comment: down from the last one is its type cell.
    await key(comment("a"), "ArrowDown");
    await key(comment("b"), "ArrowDown");
    expect(focused()).toBe(trailingId());
    // Shift+F2 on a row, also while its text is edited, opens its comment; F2 alone still edits.
    await act(() => void focusCell("b", "content"));
    await key(area("b"), "F2", { shiftKey: true });
    expect(uiState.editingCell.value).toBe(false);
    const dialog = root.querySelector<HTMLDialogElement>("dialog.comment-dialog")!;
    const heading = dialog.querySelector(`#${dialog.getAttribute("aria-labelledby")}`);
    expect(heading?.textContent).toBe("Comment on row 2");
    const field = dialog.querySelector("textarea")!;
    expect([field.value, dialog.querySelector(`label[for="${field.id}"]`)?.textContent, field.closest("label")]).toEqual(["note", "Comment", null]);
    await act(() => dialog.querySelector<HTMLButtonElement>(".comment-dialog__save")!.click());
    expect(root.querySelector(".comment-dialog")).toBeNull();
    expect(document.activeElement).toBe(area("b"));
    await key(area("b"), "F2");
    expect(uiState.isEditing({ id: "b", col: "content" })).toBe(true);
    await key(area("b"), "F2", { shiftKey: true });
    expect(root.querySelector("dialog.comment-dialog")).not.toBeNull();
    await act(() => root.querySelector<HTMLButtonElement>(".comment-dialog__save")!.click());
    expect(uiState.isEditing({ id: "b", col: "content" })).toBe(true);
  });
});
