// @vitest-environment happy-dom
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAssistantSession } from "../../assistant";
import { bookStore, createBook, startBookStore, type DocumentNode, type SourceImage } from "../../book";
import { registerModules, registerTranslators } from "../../braille";
import { importOpeners, uiState } from "../../editor";
import { defineMessage, localeSetting } from "../../i18n";
import { registerArchetypes } from "../../import";
import { documentsPanel, panelLayout, panelRegistry, structurePanel, type PanelDefinition } from "../../panels";
import { fakeHost } from "../../panels/testing";
import { documentStoreOf } from "../bookBinding";
import { BookTab } from "./BookTab";
import { runButtonState } from "./ProcessSourceGroup";
import { ViewTab } from "./ViewTab";

startBookStore({ restore: false });

const node = (id: string, children: DocumentNode[] = [], extra: Partial<DocumentNode> = {}): DocumentNode => ({
  id,
  name: id.toUpperCase(),
  items: [{ id: "r-" + id, type: "text", data: id }],
  children,
  ...extra,
});

let root: HTMLElement;
let said: string[];
const announce = (message: string) => said.push(message);
const buttons = () => [...root.querySelectorAll<HTMLButtonElement>(".ribbon-btn")];
const button = (label: string) => buttons().find((b) => b.querySelector(".ribbon-btn__label")?.textContent === label)!;
const select = (label: string) =>
  [...root.querySelectorAll(".ribbon-select-container")].find((l) => l.querySelector(".ribbon-label")!.textContent === label)!.querySelector("select")!;
const choose = (el: HTMLSelectElement, value: string) =>
  act(() => {
    el.value = value;
    el.dispatchEvent(new Event("change", { bubbles: true }));
  });
const dialogButton = (cls: string) => document.querySelector<HTMLButtonElement>(`dialog.print-dialog .print-dialog__btn--${cls}`);
const settle = () => act(() => new Promise<void>((r) => setTimeout(r, 0)));

beforeAll(() => {
  localeSetting.set("en");
  registerModules();
  registerTranslators();
  registerArchetypes();
  panelRegistry.register(documentsPanel({ store: documentStoreOf(bookStore) }));
  panelRegistry.register(structurePanel({ store: documentStoreOf(bookStore) }));
});
beforeEach(async () => {
  localStorage.clear();
  panelLayout.resetLayout();
  said = [];
  await bookStore.loadBook({ ...createBook(), documents: [node("a", [node("b", [node("c")]), node("d")]), node("e")] });
  root = document.createElement("div");
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  uiState.setExportScope({ kind: "book" });
});

describe("Book tab", () => {
  it("asks before deleting a document with three sub-documents, in the plural, and deletes only on yes", async () => {
    const host = fakeHost([false, true]);
    const asked = host.dialogs.confirm;
    const options: unknown[] = [];
    host.dialogs.confirm = (message, title, option) => (options.push(option), asked(message, title));
    act(() => render(<BookTab host={host} announce={announce} />, root));
    await act(() => button("Delete").click());
    await settle();
    expect(bookStore.book.value.documents.map((d) => d.id)).toEqual(["a", "e"]);
    await act(() => button("Delete").click());
    await settle();
    expect(host.questions).toEqual([
      ['Delete "A" and its 3 sub-documents? This cannot be undone.', "Delete Document"],
      ['Delete "A" and its 3 sub-documents? This cannot be undone.', "Delete Document"],
    ]);
    expect(bookStore.book.value.documents.map((d) => d.id)).toEqual(["e"]);
    expect(said).toEqual(["Deleted: A"]);
    // Return answers Cancel: the question is about destroying documents.
    expect(options).toEqual([{ destructive: true }, { destructive: true }]);
  });

  it("adds a document after the active one and a sub-document inside it, each made active", async () => {
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    await act(() => button("New").click());
    const added = bookStore.activeDocId.value;
    expect(bookStore.book.value.documents.map((d) => d.id)).toEqual(["a", added, "e"]);
    await act(() => button("Sub-doc").click());
    expect(bookStore.book.value.documents[1]!.children.map((d) => d.id)).toEqual([bookStore.activeDocId.value]);
    expect(said).toEqual(["Document added", "Document added"]);
  });

  it("chooses documents for export: cancel keeps the scope, two documents are announced and counted in the option", async () => {
    uiState.setExportScope({ kind: "current" });
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    const scope = () => select("What to export");
    expect(root.querySelector('[title="Change the selected documents"]')).toBeNull();

    await choose(scope(), "selection");
    expect(document.querySelector("dialog.doc-picker")).not.toBeNull();
    await act(() => dialogButton("cancel")!.click());
    await settle();
    expect(uiState.exportScope.value).toEqual({ kind: "current" });
    expect(scope().value).toBe("current");
    expect(said).toEqual([]);

    await choose(scope(), "selection");
    // The picker starts with the active document; add another one at the top level.
    const boxes = [...document.querySelectorAll<HTMLInputElement>("dialog.doc-picker input[type=checkbox]")];
    const names = [...document.querySelectorAll("dialog.doc-picker .doc-picker__name")].map((n) => n.textContent);
    await act(() => boxes[names.indexOf("E")]!.click());
    await act(() => dialogButton("ok")!.click());
    await settle();
    expect(uiState.exportScope.value).toEqual({ kind: "selection", ids: ["a", "e"] });
    expect(said).toEqual(["2 documents selected for export"]);
    expect(scope().value).toBe("selection");
    expect(scope().selectedOptions[0]!.textContent).toBe("Selected documents (2)…");
    expect(button("Change")).toBeDefined();
  });

  it("offers Import only once an import dialog is registered", async () => {
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    expect(button("Import").disabled).toBe(true);
    const opened = vi.fn();
    const stop = importOpeners.register({ id: "test", open: opened });
    await settle();
    await act(() => button("Import").click());
    stop();
    expect(opened).toHaveBeenCalledOnce();
  });

  it("shows one emboss button per printer in the host's order", () => {
    const printer = (name: string) => ({ name, print: async () => {}, isAvailable: async () => true });
    act(() => render(<BookTab host={{ ...fakeHost(), printers: [printer("First"), printer("Second")] }} announce={announce} />, root));
    const emboss = [...root.querySelectorAll(".ribbon-group")].find((g) => g.getAttribute("aria-label") === "Emboss")!;
    expect([...emboss.querySelectorAll(".ribbon-btn")].map((b) => b.getAttribute("title"))).toEqual([
      "Send to First",
      "Send to Second",
      "The Properties panel is not available",
    ]);
  });

  it("disables Print & emboss… until the Properties panel exists, then shows it pressed once opened", async () => {
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    const props = () => button("Print & emboss…");
    expect([props().disabled, props().title]).toEqual([true, "The Properties panel is not available"]);
    await act(() => panelRegistry.register(panel("properties", "Properties")));
    expect([props().disabled, props().getAttribute("aria-pressed")]).toEqual([false, "false"]);
    await act(() => props().click());
    expect([panelLayout.isOpen("properties"), props().getAttribute("aria-pressed")]).toEqual([true, "true"]);
    expect(said).toEqual(["Properties panel shown"]);
  });
});

describe("Process source", () => {
  const source: SourceImage = { assetId: "x", mime: "image/png", width: 1, height: 1, rotation: 0 };
  const fill = "Text with gaps the reader fills in; every gap becomes the full Braille cell ⠿. — the result is a proposal in the Assistant panel";

  it.each([
    ["no source image, with an archetype", { archetypeId: "fill-in" }, false, "The document needs a source image (Source panel)"],
    ["no source image, no archetype", {}, false, "The document needs a source image (Source panel)"],
    ["a source image, no archetype", { source }, false, "Choose an archetype first"],
    ["a source image, an unknown archetype", { source, archetypeId: "gone" }, false, "Choose an archetype first"],
    ["a source image and an archetype", { source, archetypeId: "fill-in" }, true, fill],
  ])("run button with %s", (_case, extra, enabled, title) => {
    expect(runButtonState(node("x", [], extra), true)).toEqual({ enabled, title });
  });

  it("keeps the run button disabled, saying why, while no assistant session exists", async () => {
    expect(runButtonState(node("x", [], { source, archetypeId: "fill-in" }), false)).toEqual({
      enabled: false,
      title: "Runs propose through the assistant, which is not available in this build",
    });
    // In this file the session starts only in the test that runs an archetype, after this one.
    await bookStore.setSourceImage("a", new Uint8Array([137, 80, 78, 71]), { mime: "image/png", width: 1, height: 1 });
    bookStore.setArchetype("a", "plain-text");
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    const run = button("Run OCR");
    expect([run.disabled, run.title]).toEqual([true, "Runs propose through the assistant, which is not available in this build"]);
  });

  it("lists the archetypes after (none) and stores the choice on the active document", async () => {
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    const archetype = select("Archetype");
    expect([...archetype.options].map((o) => [o.value, o.textContent])).toEqual([
      ["", "(none)"],
      ["fill-in", "Fill-in exercise"],
      ["plain-text", "Plain text (OCR)"],
    ]);
    expect(archetype.closest("label")!.title).toBe("How this exercise is turned into rows");
    await choose(archetype, "plain-text");
    expect(bookStore.activeNode.archetypeId).toBe("plain-text");
    expect(select("Archetype").closest("label")!.title).toBe("Runs OCR on the image; paragraphs become text rows.");
    expect(button("Run OCR").disabled).toBe(true);
  });

  it("follows the active document: shows its archetype and changes only it", async () => {
    const shown = () => [select("Archetype").value, root.querySelector('.ribbon-group[aria-label="Process source"] .ribbon-btn')!.textContent];
    bookStore.setArchetype("a", "fill-in");
    bookStore.setArchetype("e", "plain-text");
    act(() => render(<BookTab host={fakeHost()} announce={announce} />, root));
    expect(shown()).toEqual(["fill-in", "Transcribe with assistant"]);
    // As a click in the documents tree, or "Create documents" making its first document active.
    act(() => bookStore.setActiveDocument("e"));
    expect(shown()).toEqual(["plain-text", "Run OCR"]);
    await choose(select("Archetype"), "");
    expect(["a", "e"].map((id) => bookStore.findNodeById(id)!.archetypeId)).toEqual(["fill-in", undefined]);
    expect(select("Archetype").value).toBe("");
  });

  it("runs the archetype of a document with a source image", async () => {
    startAssistantSession();
    const host = fakeHost();
    const alerts: string[][] = [];
    host.dialogs.alert = async (message, title) => void alerts.push([message, title]);
    await bookStore.setSourceImage("a", new Uint8Array([137, 80, 78, 71]), { mime: "image/png", width: 1, height: 1 });
    bookStore.setArchetype("a", "plain-text");
    act(() => render(<BookTab host={host} announce={announce} />, root));
    const run = button("Run OCR");
    expect([run.disabled, run.title]).toEqual([false, "Runs OCR on the image; paragraphs become text rows. — the result is a proposal in the Assistant panel"]);
    await act(() => run.click());
    await settle();
    // No OCR engine in this test: the run says so.
    expect(alerts).toEqual([
      ["No OCR engine is available. Install Tesseract or configure an assistant provider with image support.", "Plain text (OCR)"],
    ]);
  });
});

function panel(id: string, title: string, extra: Partial<PanelDefinition> = {}): PanelDefinition {
  return { id, title: defineMessage("test." + id, title), defaultSide: "right", defaultWidth: 240, defaultOpen: false, render: () => null, ...extra };
}

describe("View tab", () => {
  it("toggles the panels in registration order with their tooltips, pressed states and announcements", async () => {
    act(() => render(<ViewTab host={fakeHost()} announce={announce} />, root));
    const group = () => [...root.querySelector('.ribbon-group[aria-label="Panels"]')!.querySelectorAll<HTMLButtonElement>(".ribbon-btn")];
    const state = () => group().map((b) => [b.textContent, b.title, b.getAttribute("aria-pressed")]);
    expect(state().slice(0, 2)).toEqual([
      ["Documents", "Hide the Documents panel (F9)", "true"],
      ["Structure", "Show the Structure panel (F10)", "false"],
    ]);
    await act(() => panelRegistry.register(panel("gallery", "Gallery", { icon: "🖼" })));
    const gallery = group().at(-1)!;
    expect([group().length, gallery.textContent, gallery.querySelector(".ribbon-btn__glyph")?.textContent]).toEqual([
      panelRegistry.list().length,
      "🖼Gallery",
      "🖼",
    ]);
    await act(() => group()[1]!.click());
    await act(() => group()[0]!.click());
    expect(state().slice(0, 2)).toEqual([
      ["Documents", "Show the Documents panel (F9)", "false"],
      ["Structure", "Hide the Structure panel (F10)", "true"],
    ]);
    expect(said).toEqual(["Structure panel shown", "Documents panel hidden"]);
  });

  it("applies a layout preset and resets the layout, saying which", async () => {
    act(() => render(<ViewTab host={fakeHost()} announce={announce} />, root));
    await act(() => button("Proofing").click());
    expect([panelLayout.isOpen("documents"), panelLayout.isOpen("structure")]).toEqual([true, true]);
    await act(() => button("Reset layout").click());
    expect(panelLayout.isOpen("structure")).toBe(false);
    expect(said).toEqual(["Proofing layout", "Panel layout reset"]);
  });

  it("switches the braille column and opens the shortcuts and settings", async () => {
    act(() => render(<ViewTab host={fakeHost()} announce={announce} />, root));
    const braille = () => button("Braille column");
    expect([braille().title, braille().getAttribute("aria-pressed")]).toEqual(["Hide the Braille column", "true"]);
    await act(() => braille().click());
    expect([uiState.showBraille.value, braille().title]).toEqual([false, "Show the Braille column"]);
    await act(() => braille().click());
    expect(button("Collapse ribbon").title).toBe("Show only the tab strip (Ctrl+F1)");
    expect(button("Shortcuts").title).toBe("Keyboard shortcuts (F1)");
    await act(() => button("Shortcuts").click());
    await act(() => button("Settings").click());
    expect([uiState.helpOpen.value, uiState.settingsOpen.value]).toEqual([true, true]);
    uiState.helpOpen.value = false;
    uiState.settingsOpen.value = false;
  });
});
