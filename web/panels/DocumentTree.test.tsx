// @vitest-environment happy-dom
import { act } from "preact/test-utils";
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { DocumentTree } from "./DocumentTree";
import { doc, fakeHost, memoryStore, nextFrame } from "./testing";

let root: HTMLElement;
let said: string[];

beforeEach(() => {
  root = document.createElement("div");
  document.body.appendChild(root);
  said = [];
});
afterEach(() => {
  render(null, root);
  root.remove();
});

function mount(store: ReturnType<typeof memoryStore>, host = fakeHost()) {
  act(() => render(<DocumentTree host={host} announce={(m) => said.push(m)} store={store} />, root));
  return host;
}

const button = (label: string) => root.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
const names = () => [...root.querySelectorAll(".doc-tree__name")].map((n) => n.textContent);
const key = (target: Element, k: string) =>
  act(() => {
    target.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
  });

describe("documents tree", () => {
  it("shows names as text, never as markup", () => {
    const store = memoryStore([doc("<img src=x onerror=alert(1)>"), doc("")]);
    mount(store);
    expect(names()[0]).toBe("<img src=x onerror=alert(1)>");
    expect(root.querySelector("img")).toBeNull();
    expect(names()[1]).toBe("(unnamed)");
  });

  it("names a document's archetype by the lookup it was given, else by its id", () => {
    const store = memoryStore([{ ...doc("A"), archetypeId: "fill-in" }]);
    const badge = () => root.querySelector(".doc-tree__badge")!.getAttribute("title");
    mount(store);
    expect(badge()).toBe("Archetype: fill-in");
    act(() => render(<DocumentTree host={fakeHost()} announce={() => {}} store={store} archetypeName={(id) => id.toUpperCase()} />, root));
    expect(badge()).toBe("Archetype: FILL-IN");
  });

  it("has the toolbar buttons in order, each with its glyph, tooltip and label", () => {
    mount(memoryStore([doc("A")]));
    const toolbar = root.querySelector('[role="toolbar"]')!;
    expect(toolbar.getAttribute("aria-label")).toBe("Document actions");
    const buttons = [...toolbar.querySelectorAll("button")].map((b) => [b.textContent, b.title, b.getAttribute("aria-label")]);
    expect(buttons).toEqual([
      ["＋", "New document (after current)", "New document"],
      ["＋↳", "New sub-document", "New sub-document"],
      ["✎", "Rename (F2)", "Rename document"],
      ["🗑", "Delete (Del)", "Delete document"],
      ["▲", "Move up", "Move up"],
      ["▼", "Move down", "Move down"],
      ["◀", "Outdent", "Outdent"],
      ["▶", "Indent (make sub-document of previous)", "Indent"],
    ]);
    // The spacer parts the document buttons from the move buttons.
    expect(toolbar.children[4].className).toBe("doc-tree__spacer");
  });

  it.each([
    ["two sub-documents", [doc("a"), doc("b")], 'Delete "Parent" and its 2 sub-documents? This cannot be undone.'],
    ["one sub-document", [doc("a")], 'Delete "Parent" and its 1 sub-document? This cannot be undone.'],
    ["a grandchild too", [doc("a", [doc("g")])], 'Delete "Parent" and its 2 sub-documents? This cannot be undone.'],
    ["none", [], 'Delete "Parent"? This cannot be undone.'],
  ])("asks before deleting a document with %s", async (_name, children, question) => {
    const store = memoryStore([doc("Parent", children), doc("Other")]);
    const host = mount(store, fakeHost([true]));
    await act(async () => button("Delete document").click());
    expect(host.questions).toEqual([[question, "Delete Document"]]);
    expect(names()).toEqual(["Other"]);
    expect(said).toEqual(['Deleted: Parent']);
  });

  it("keeps the active document's row count current as rows are added to it", () => {
    const store = memoryStore([doc("A"), doc("B")]);
    mount(store);
    const count = () => root.querySelector(".doc-tree__row--active .doc-tree__count")?.textContent ?? null;
    expect(count()).toBeNull();
    // Row edits publish a new view of the active document, not a new book.
    act(() => {
      store.book.value.documents[0].items.push({ id: "r1", type: "text", data: "x" });
      store.setActiveDocument(store.activeDocId.value);
    });
    expect(count()).toBe("1");
    expect(root.querySelector(".doc-tree__count")!.getAttribute("aria-label")).toBe("1 row");
  });

  it("a no keeps the document", async () => {
    const store = memoryStore([doc("Keep")]);
    mount(store, fakeHost([false]));
    await act(async () => button("Delete document").click());
    expect(names()).toEqual(["Keep"]);
    expect(said).toEqual([]);
  });

  it("adds after the current document and opens its name for editing", async () => {
    const store = memoryStore([doc("A"), doc("B")]);
    mount(store);
    act(() => button("New document").click());
    expect(said).toEqual(["Document added"]);
    const field = root.querySelector<HTMLInputElement>("input.doc-tree__rename")!;
    expect(document.activeElement).toBe(field);
    field.value = "  Chapter 1  ";
    key(field, "Enter");
    expect(names()).toEqual(["A", "Chapter 1", "B"]);
    expect(store.activeDocId.value).toBe(store.book.value.documents[1].id);
  });

  it.each([
    ["blanks", "   ", "Enter"],
    ["Escape", "Changed", "Escape"],
  ])("renaming to %s keeps the old name and gives the row back the focus", async (_name, text, k) => {
    const store = memoryStore([doc("Old")]);
    mount(store);
    const row = root.querySelector(".doc-tree__row")!;
    key(row, "F2");
    const field = root.querySelector<HTMLInputElement>("input.doc-tree__rename")!;
    field.value = text;
    key(field, k);
    expect(names()).toEqual(["Old"]);
    await act(nextFrame);
    expect(document.activeElement?.id).toBe(`doc-tree-node-${store.book.value.documents[0].id}`);
  });

  it("indent is disabled on the first document and makes the second a child of the first", () => {
    const store = memoryStore([doc("First"), doc("Second")]);
    mount(store);
    expect(button("Indent").disabled).toBe(true);
    expect(button("Move up").disabled).toBe(true);
    act(() => store.setActiveDocument(store.book.value.documents[1].id));
    expect(button("Indent").disabled).toBe(false);
    act(() => button("Indent").click());
    expect(store.book.value.documents.map((d) => d.name)).toEqual(["First"]);
    expect(store.book.value.documents[0].children.map((d) => d.name)).toEqual(["Second"]);
    expect(said).toEqual(["Moved in"]);
    expect(root.querySelector(".doc-tree__row")!.getAttribute("aria-expanded")).toBe("true");
  });

  it("walks the visible rows with the arrow keys and folds with left and right", () => {
    const store = memoryStore([doc("A", [doc("A1")]), doc("B")]);
    mount(store);
    const tree = root.querySelector('[role="tree"]')!;
    key(tree, "ArrowDown");
    expect(store.activeDocId.value).toBe(store.book.value.documents[0].children[0].id);
    key(tree, "ArrowLeft");
    expect(store.activeDocId.value).toBe(store.book.value.documents[0].id);
    key(tree, "ArrowLeft");
    expect(names()).toEqual(["A", "B"]);
    key(tree, "ArrowDown");
    expect(store.activeDocId.value).toBe(store.book.value.documents[1].id);
    key(tree, "ArrowDown");
    expect(store.activeDocId.value).toBe(store.book.value.documents[1].id);
  });
});
