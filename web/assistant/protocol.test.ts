import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { createDocumentNode, type Book, type DocumentNode, type Row } from "../book";
import { RowModuleRegistry, registerModules } from "../braille";
import { buildAssistantContext, type ContextOptions } from "./context";
import { buildJsonOnlySystemPrompt, buildSystemPrompt } from "./systemPrompt";
import { ASSISTANT_TOOLS, JSON_ONLY_INSTRUCTION } from "./tools";

const fixture = (name: string) => readFileSync(new URL(`./fixtures/${name}`, import.meta.url), "utf8");

function registeredTypes() {
  const registry = new RowModuleRegistry();
  registerModules(registry);
  return registry.list();
}

const row = (id: string, type: string, data: string, comment?: string): Row => ({ id, type, data, ...(comment ? { comment } : {}) });

function doc(name: string, items: Row[] = [], children: DocumentNode[] = [], source = false): DocumentNode {
  const node = { ...createDocumentNode(name), items, children };
  if (source) node.source = { assetId: "a1", mime: "image/png", width: 4, height: 3, rotation: 0 };
  return node;
}

function smallBook() {
  const current = doc(
    "Cvičení 3",
    [
      row("r0", "heading2", "Cvičení 3"),
      row("r1", "text", "Doplň:\nprvní a druhý řádek", "check"),
      row("r2", "latex", "3 + 4 = \\square"),
    ],
    [doc("Část A")],
    true,
  );
  const book: Book = {
    format: "Quillet",
    version: "1.0",
    name: "Matematika 2",
    author: "J. Novák",
    layout: { pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 },
    documents: [doc("Úvod"), current, doc("Cvičení 4", [], [], true)],
  };
  return { book, current };
}

const options = (o: Partial<ContextOptions> = {}): ContextOptions => ({ rows: true, image: false, outline: false, selectedIds: new Set(), ...o });
const textOf = (parts: { type: string; text?: string }[]) => (parts[0] as { text: string }).text;

describe("golden texts", () => {
  it("system prompt", () => {
    expect(buildSystemPrompt(registeredTypes())).toBe(fixture("system-prompt.txt"));
  });

  it("system prompt for models without function calling", () => {
    const prompt = buildJsonOnlySystemPrompt(registeredTypes());
    expect(prompt).toBe(fixture("system-prompt-json.txt"));
    expect(prompt.endsWith(JSON_ONLY_INSTRUCTION)).toBe(true);
  });

  it("tool definitions", () => {
    expect(JSON.stringify(ASSISTANT_TOOLS, null, 2) + "\n").toBe(fixture("tools.json"));
  });

  it("context of a small book with a selection and an outline", () => {
    const { book, current } = smallBook();
    const image = { mime: "image/png", data: new Uint8Array([1, 2, 3]) };
    const context = buildAssistantContext(book, current, image, options({ outline: true, image: true, selectedIds: new Set(["r1"]) }));
    expect(textOf(context.parts)).toBe(fixture("context.txt"));
    expect(context.parts[1]).toEqual({ type: "image", mime: "image/png", data: image.data });
    expect(context.rowCount).toBe(3);
  });
});

describe("context text", () => {
  it("leaves out what is not asked for, and counts rows whatever the options", () => {
    const { book, current } = smallBook();
    const bare = buildAssistantContext({ ...book, author: "" }, current, { mime: "image/png", data: new Uint8Array() }, options({ rows: false }));
    expect(bare.parts).toEqual([{ type: "text", text: 'Book: "Matematika 2"\nCurrent document: "Cvičení 3"' }]);
    expect(bare.rowCount).toBe(3);
    // Image on but none given: no block, no image part.
    const noImage = buildAssistantContext(book, current, null, options({ rows: false, image: true }));
    expect(noImage.parts).toHaveLength(1);
    expect(textOf(noImage.parts)).not.toContain("attached image");
  });

  it("numbers rows without marks when nothing is selected; says 1 rows and no rows yet", () => {
    const { book } = smallBook();
    const one = doc("D", [row("x", "text", "a")]);
    expect(textOf(buildAssistantContext(book, one, null, options()).parts).split("\n\n")[1]).toBe(
      "Rows of the current document (1 rows; index in brackets):\n [0] text: a",
    );
    const empty = doc("E");
    expect(textOf(buildAssistantContext(book, empty, null, options()).parts).split("\n\n")[1]).toBe(
      "Rows of the current document (0 rows; index in brackets):\n(the document has no rows yet)",
    );
  });
});
