// @vitest-environment happy-dom
// The editor's own texts under a Czech interface: no English words left, one
// grammatical mood per sentence.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { bookStore, createBook, startBookStore } from "../book";
import { registerModules, registerTranslators } from "../braille";
import { loadCatalogue, localeSetting } from "../i18n";
import { EditorArea } from "./EditorArea";
import { uiState } from "./uiState";

startBookStore();

const host = {
  clipboard: { writeText: async () => {}, readText: async () => "" },
  dialogs: { confirm: async () => true, alert: async () => {} },
  fileSystem: {},
} as never;
let root: HTMLElement;

beforeAll(async () => {
  registerModules();
  registerTranslators();
  await loadCatalogue("cs");
  localeSetting.set("cs");
  await act(() => bookStore.loadBook({ ...createBook(), documents: [{ id: "doc-1", name: "D", items: [], children: [] }] }));
  root = document.createElement("div");
  document.body.append(root);
  await act(() => render(<EditorArea host={host} announce={() => {}} hasPanel={() => true} />, root));
});

afterAll(() => {
  render(null, root);
  localeSetting.set("auto");
});

describe("the editor in Czech", () => {
  it("hints an empty document in the imperative throughout", () => {
    expect(root.querySelector(".editor-hints")!.textContent).toBe(
      "Začněte psát výše, nebo importujte naskenované stránky… přidejte zdrojový obrázek… zeptejte se asistenta… klávesové zkratky (F1)",
    );
  });

  it("names the keys of the shortcuts dialog in Czech where they are words", async () => {
    await act(() => void (uiState.helpOpen.value = true));
    const keys = [...root.querySelectorAll(".shortcuts-dialog kbd")].map((k) => k.textContent);
    expect(keys).toContain("Psaní / F2 / Enter");
    expect(keys).toContain("Kliknutí na úchyt, Shift/Ctrl+kliknutí");
    expect(keys.filter((k) => /Type|Click|click/.test(k ?? ""))).toEqual([]);
    await act(() => void (uiState.helpOpen.value = false));
  });
});
