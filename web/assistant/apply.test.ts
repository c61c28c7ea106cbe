import { describe, expect, it } from "vitest";
import { BookStore, CommandHistory, MemoryAutosaveStore, walkDocuments, type Row } from "../book";
import { ApplyRowsCommand, CreateDocumentsCommand } from "./applyCommands";
import type { ProposedRow, RowOperation, RowsProposal } from "./proposal";
import { attachSnapshots, rebaseRowOperations } from "./rebase";
import { validateToolCall } from "./validate";

const doc = (...data: string[]): Row[] => data.map((d) => ({ id: `id-${d}`, type: "text", data: d }));
const new_ = (...data: string[]): ProposedRow[] => data.map((d) => ({ type: "text", data: d }));
const texts = (rows: readonly Row[]) => rows.map((r) => r.data);
let made = 0;
const makeRow = (row: ProposedRow): Row => ({ id: `new-${++made}`, type: row.type, data: row.data });

/** A proposal validated and snapshotted against `rows`, as a reply would give. */
function propose(rows: readonly Row[], operations: unknown[]): RowsProposal {
  const proposal = validateToolCall("propose_rows", { summary: "s", operations }, { rowCount: rows.length, allowedTypes: ["text"] });
  return attachSnapshots(proposal as RowsProposal, rows);
}

describe("ApplyRowsCommand", () => {
  it.each<[string, string[], RowOperation[], string[]]>([
    [
      "replace [2,4), delete [4,5) and an insert at 3 inside the replaced range",
      ["a", "b", "c", "d", "e", "f"],
      [
        { op: "replace", index: 2, count: 2, rows: new_("C", "D") },
        { op: "delete", index: 4, count: 1 },
        { op: "insert", index: 3, rows: new_("x", "y") },
      ],
      ["a", "b", "C", "D", "x", "y", "f"],
    ],
    [
      "two inserts at one index keep their order",
      ["a", "b"],
      [
        { op: "insert", index: 1, rows: new_("first") },
        { op: "insert", index: 1, rows: new_("second", "third") },
      ],
      ["a", "first", "second", "third", "b"],
    ],
    [
      "an insert and a replace at one index: the insert before the replaced row",
      ["a", "b", "c"],
      [
        { op: "replace", index: 1, count: 1, rows: new_("B") },
        { op: "insert", index: 1, rows: new_("new") },
      ],
      ["a", "new", "B", "c"],
    ],
    [
      "operations in any order refer to the original numbering",
      ["a", "b", "c", "d"],
      [
        { op: "insert", index: 4, rows: new_("end") },
        { op: "delete", index: 0, count: 1 },
        { op: "insert", index: 0, rows: new_("start") },
        { op: "replace", index: 3, count: 1, rows: [] },
      ],
      ["start", "b", "c", "end"],
    ],
    ["no operations change nothing", ["a"], [], ["a"]],
    ["an empty document takes inserts", [], [{ op: "insert", index: 0, rows: new_("a", "b") }], ["a", "b"]],
  ])("%s; undo and redo restore the exact lists", (_, before, operations, after) => {
    const items = doc(...before);
    const original = items.slice();
    const history = new CommandHistory();
    history.execute(new ApplyRowsCommand(items, operations, makeRow, "step"));
    expect(texts(items)).toEqual(after);
    const applied = items.slice();
    // Kept rows are the same objects; new rows are new.
    for (const row of applied) if (before.includes(row.data)) expect(original).toContain(row);

    history.undo();
    expect(items).toEqual(original);
    items.forEach((row, i) => expect(row).toBe(original[i]));

    history.redo();
    expect(texts(items)).toEqual(after);
    const fresh = items.filter((r) => r.id.startsWith("new-"));
    for (const row of fresh) expect(applied.some((a) => a.id === row.id)).toBe(false);
    history.undo();
    expect(items).toEqual(original);
  });
});

describe("rebaseRowOperations", () => {
  const base = () => doc("a", "b", "c", "d");

  it.each<[string, (rows: Row[]) => void, unknown[], string[] | string]>([
    ["unchanged document", () => {}, [{ op: "replace", index: 1, count: 2, rows: new_("B", "C") }], ["a", "B", "C", "d"]],
    [
      "a row inserted above a replacement: the right row is replaced",
      (rows) => rows.splice(0, 0, { id: "u", type: "text", data: "user" }),
      [{ op: "replace", index: 1, count: 1, rows: new_("B") }],
      ["user", "a", "B", "c", "d"],
    ],
    [
      "a row deleted above an insert: it goes before the same row",
      (rows) => rows.splice(0, 1),
      [{ op: "insert", index: 2, rows: new_("x") }],
      ["b", "x", "c", "d"],
    ],
    [
      "the row after an insert deleted: it goes after the row before it",
      (rows) => rows.splice(2, 1),
      [{ op: "insert", index: 2, rows: new_("x") }],
      ["a", "b", "x", "d"],
    ],
    [
      "an append after rows were added at the end",
      (rows) => rows.push({ id: "u", type: "text", data: "user" }),
      [{ op: "insert", index: 4, rows: new_("x") }],
      ["a", "b", "c", "d", "x", "user"],
    ],
    [
      "both neighbours of an insert deleted",
      (rows) => rows.splice(1, 2),
      [{ op: "insert", index: 2, rows: new_("x") }],
      "The rows around insert position 2 were deleted since the proposal. Ask again.",
    ],
    [
      "a replaced row deleted",
      (rows) => rows.splice(1, 1),
      [{ op: "replace", index: 1, count: 1, rows: new_("B") }],
      "Row 1 was deleted since the proposal. Ask again.",
    ],
    [
      "a row moved into a deleted range",
      (rows) => rows.splice(2, 0, rows.splice(3, 1)[0]!),
      [{ op: "delete", index: 1, count: 2 }],
      "Rows 1–2 were moved or deleted since the proposal. Ask again.",
    ],
    [
      "the second row of a replaced range edited",
      (rows) => (rows[2]!.data = "edited"),
      [{ op: "replace", index: 1, count: 2, rows: new_("B", "C") }],
      "Row 2 was edited since the proposal. Ask again.",
    ],
    [
      "an edit after a row was inserted above names the proposal's index",
      (rows) => {
        rows.splice(0, 0, { id: "u", type: "text", data: "user" });
        rows[2]!.data = "edited";
      },
      [{ op: "replace", index: 1, count: 1, rows: new_("B") }],
      "Row 1 was edited since the proposal. Ask again.",
    ],
  ])("%s", (_, edit, operations, expected) => {
    const items = base();
    const proposal = propose(items, operations);
    // The user's edit works on copies, as the editor changes rows after the proposal.
    const current = items.map((r) => ({ ...r }));
    edit(current);
    const before = current.map((r) => ({ ...r }));
    const result = rebaseRowOperations(proposal.operations, current, 4);
    if (typeof expected === "string") {
      expect(result).toEqual({ ok: false, error: expected });
      expect(current).toEqual(before);
      return;
    }
    if (!result.ok) throw new Error(result.error);
    new ApplyRowsCommand(current, result.operations, makeRow, "step").execute();
    expect(texts(current)).toEqual(expected);
  });

  it("inserts into a document that was empty at 0 when still empty or asked for 0, else at the end", () => {
    const proposal = propose([], [{ op: "insert", index: 0, rows: new_("x") }]);
    const rebased = (current: Row[]) => rebaseRowOperations(proposal.operations, current, 0);
    expect(rebased([])).toMatchObject({ ok: true, operations: [{ index: 0 }] });
    expect(rebased(doc("u", "v"))).toMatchObject({ ok: true, operations: [{ index: 0 }] });
  });

  it("without snapshots the operations apply only when the row count is unchanged", () => {
    const ops: RowOperation[] = [{ op: "delete", index: 1, count: 1 }];
    expect(rebaseRowOperations(ops, doc("a", "b"), 2)).toEqual({ ok: true, operations: ops });
    expect(rebaseRowOperations([], doc("a", "b"), 3)).toEqual({
      ok: false,
      error: "The document changed since the proposal (2 rows now, 3 then). Ask again.",
    });
    expect(rebaseRowOperations([], doc("a"), 1)).toEqual({ ok: true, operations: [] });
  });
});

describe("CreateDocumentsCommand", () => {
  function storeWith(...names: string[]) {
    const store = new BookStore({ storage: new MemoryAutosaveStore(), restore: false });
    const first = store.book.peek().documents[0]!;
    store.renameDocument(first.id, names[0]!);
    let after = first.id;
    for (const name of names.slice(1)) after = store.addDocument(name, undefined, after);
    return store;
  }
  const tree = (store: BookStore) => {
    const lines: string[] = [];
    walkDocuments(store.book.peek().documents, (d, _, depth) =>
      lines.push("  ".repeat(depth) + d.name + (d.items.length ? ` (${texts(d.items).join(",")})` : "")),
    );
    return lines;
  };
  const docs = [
    { name: "N1", rows: () => [makeRow({ type: "text", data: "r1" })] },
    { name: "N2", rows: () => [] },
  ];

  it.each([
    ["after", ["A", "N1 (r1)", "N2", "B"]],
    ["children", ["A", "  N1 (r1)", "  N2", "B"]],
  ] as const)("%s the anchor, in proposed order, as one undo step on the book history", (placement, expected) => {
    const store = storeWith("A", "B");
    const anchor = store.book.peek().documents[0]!.id;
    store.executeBook(new CreateDocumentsCommand(store, anchor, placement, docs, "Create 2 document(s)"));
    expect(tree(store)).toEqual(expected);
    store.undo();
    expect(tree(store)).toEqual(["A", "B"]);
    store.redo();
    expect(tree(store)).toEqual(expected);
  });

  it("skips documents whose anchor is gone", () => {
    const store = storeWith("A");
    const command = new CreateDocumentsCommand(store, "doc-gone", "children", docs, "Create");
    store.executeBook(command);
    expect(tree(store)).toEqual(["A"]);
    expect(command.createdIds).toEqual([]);
  });
});
