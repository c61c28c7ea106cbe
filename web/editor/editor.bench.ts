// @vitest-environment happy-dom
import { signal } from "@preact/signals";
import { h, render } from "preact";
import { act } from "preact/test-utils";
import { bench, describe } from "vitest";
import { bookStore, startBookStore, createBook, defaultPageLayout, textToTokens, type Row } from "../book";
import { registerModules, registerTranslators, translatorRegistry } from "../braille";
import { RowGrid } from "./grid";
import { PreviewService } from "./previewService";
import { editorStats } from "./stats";
import { applyMirrorEdit, mirrorText } from "./tokenMirror";

startBookStore();

registerModules();
registerTranslators();

const WORDS = "Když se žák učí číst Braillovo písmo musí nejdříve poznat všech šest bodů úloha příklad řešení".split(" ");
function rows(count: number): Row[] {
  return Array.from({ length: count }, (_, i): Row => {
    const id = `b-${i}`;
    if (i % 200 === 199) return { id, type: "page-break", data: "" };
    if (i % 40 === 0) return { id, type: "heading1", data: `Kapitola ${i / 40 + 1}` };
    if (i % 7 === 0) return { id, type: "math", data: "x² − 2x + 1 = 0" };
    return { id, type: "text", data: Array.from({ length: 3 + (i % 4) }, (_, k) => WORDS[(i + k * 5) % WORDS.length]).join(" ") + "." };
  });
}

describe("token mirror", () => {
  const long = textToTokens("abcdefghij ".repeat(200));
  const mirror = mirrorText(long);
  const typed = mirror.slice(0, 1000) + "x" + mirror.slice(1000);
  bench("one character typed into a 2,200-character row", () => {
    applyMirrorEdit(long, mirror, typed);
  });
});

describe("preview, 5,000 rows", () => {
  const items = rows(5000);
  const version = signal(0);
  const cs = translatorRegistry.get("cs");
  const service = new PreviewService({
    view: () => {
      void version.value;
      return { format: "Quillet", version: "1.0", name: "b", author: "", layout: defaultPageLayout(), items };
    },
    translator: () => cs,
  });
  service.activate();
  let flip = 0;
  bench("rebuild after a one-row edit", () => {
    items[2500] = { ...items[2500]!, data: `změna ${flip++}` };
    service.rebuild();
  });
});

describe("grid, 5,000 rows", async () => {
  const root = document.createElement("div");
  document.body.append(root);
  await bookStore.loadBook({ ...createBook(), documents: [{ id: "doc-b", name: "B", items: rows(5000), children: [] }] });
  await act(() => render(h(RowGrid, {}), root));
  let n = 0;
  let renders = 0;
  let braille = 0;
  let keystrokes = 0;
  bench(
    "keystroke in one row: data written and the grid re-rendered",
    async () => {
      const r0 = editorStats.rowRenders;
      const b0 = editorStats.brailleCalls;
      await act(() => bookStore.setRowData("b-2501", `text ${n++}`));
      renders += editorStats.rowRenders - r0;
      braille += editorStats.brailleCalls - b0;
      keystrokes++;
    },
    {
      teardown: () => {
        if (keystrokes > 0) console.log(`per keystroke: ${renders / keystrokes} rows rendered, ${braille / keystrokes} braille calls`);
      },
    },
  );
});
