import { describe, expect, it } from "vitest";
import { ExportComposer, exportBaseName, resolveExportScope } from "./compose";
import { book, doc, row } from "./fixtures.testing";

describe("exportBaseName", () => {
  it.each([
    ["", "document"],
    ["Čítanka 2", "Čítanka_2"],
    ["Sbírka 1/2", "Sbírka_1_2"],
    ["a  /  b", "a_b"],
    ["x-y_z٣", "x-y_z٣"],
    ["?!", "_"],
  ])("%j → %j", (name, base) => {
    expect(exportBaseName(name)).toBe(base);
  });
});

describe("ExportComposer", () => {
  const r = { a: row("text", "a"), b: row("text", "b"), c: row("text", "c"), d: row("text", "d") };
  const tree = () =>
    book(
      [doc("empty", "Empty", []), doc("one", "One", [r.a], [doc("child", "Child", [r.b], [doc("grand", "Grand", [r.c])])]), doc("two", "", [r.d])],
      { name: "Sbírka", author: "Au" },
    );

  it("joins non-empty documents in pre-order with fresh separators between them", () => {
    const view = ExportComposer.compose(tree());
    expect(view.items.map((x) => (x.type === "page-break" ? "|" : x.data))).toEqual(["a", "|", "b", "|", "c", "|", "d"]);
    expect(view.items[0]).toBe(r.a);
    const seps = view.items.filter((x) => x.type === "page-break").map((x) => Number(x.id.replace(/^sep-/, "")));
    expect(seps).toEqual([seps[0], seps[0] + 1, seps[0] + 2]);
    expect(ExportComposer.compose(tree()).items[1].id).toBe(`sep-${seps[2] + 1}`);
    expect(view).toMatchObject({ format: "Quillet", version: "1.0", name: "Sbírka", author: "Au" });
  });

  it("takes only the chosen documents, not their children", () => {
    const view = ExportComposer.compose(tree(), ["grand", "one", "missing"], "Named");
    expect(view.items.map((x) => x.data)).toEqual(["a", "", "c"]);
    expect(view.name).toBe("Named");
  });

  it.each([
    [{ kind: "book" as const }, "one", "Sbírka", "Sbírka", 7],
    [{ kind: "current" as const }, "child", "Child", "Sbírka_Child", 1],
    [{ kind: "current" as const }, "two", "Sbírka", "Sbírka_document", 1],
    [{ kind: "current" as const }, "gone", "Sbírka", "Sbírka_document", 0],
    [{ kind: "selection" as const, ids: ["two", "one"] }, "one", "Sbírka", "Sbírka_selection", 3],
  ])("resolves scope %j (active %s)", (scope, active, name, baseName, rows) => {
    const { doc: view, baseName: base } = ExportComposer.resolve(tree(), active, scope);
    expect([view.name, base, view.items.length]).toEqual([name, baseName, rows]);
  });

  it("resolveExportScope resolves the given book, active document and scope", () => {
    expect(resolveExportScope({ book: tree(), activeDocumentId: "two", scope: { kind: "current" } }).baseName).toBe("Sbírka_document");
    expect(resolveExportScope({ book: tree(), activeDocumentId: "child", scope: { kind: "current" } }).baseName).toBe("Sbírka_Child");
  });
});
