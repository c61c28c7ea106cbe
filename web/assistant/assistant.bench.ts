import { bench, describe } from "vitest";
import { BookStore, createBook, createDocumentNode, MemoryAutosaveStore, type Book, type Row } from "../book";
import { ApplyRowsCommand, rowFromProposal } from "./applyCommands";
import { buildAssistantContext } from "./context";
import type { RowsProposal } from "./proposal";
import { attachSnapshots, rebaseRowOperations } from "./rebase";
import { repairTruncatedJson } from "./repairJson";
import { validateToolCall } from "./validate";

const WORDS = "Vypočítej obsah obdélníku o stranách cm a doplň chybějící číslo do rámečku".split(" ");

function rows(count: number): Row[] {
  return Array.from({ length: count }, (_, i): Row => {
    const row: Row = { id: `row-${i}`, type: i % 9 === 0 ? "latex" : "text", data: "" };
    row.data = row.type === "latex" ? `\\frac{${i}}{2} + ${i % 13} = \\square` : WORDS.slice(i % 5, (i % 5) + 6).join(" ") + ` ${i}.`;
    if (i % 3 === 0) row.data += "\ndruhý řádek";
    if (i % 10 === 0) row.comment = "check";
    return row;
  });
}

function bookWith(count: number): { book: Book; rows: Row[] } {
  const book = createBook();
  const doc = { ...createDocumentNode("Cvičení"), items: rows(count) };
  const siblings = Array.from({ length: 50 }, (_, i) => createDocumentNode(`Cvičení ${i + 2}`));
  book.documents = [doc, ...siblings];
  return { book, rows: doc.items };
}

describe("context text", () => {
  for (const count of [5_000, 10_000]) {
    const { book } = bookWith(count);
    const selectedIds = new Set(book.documents[0]!.items.filter((_, i) => i % 50 === 0).map((r) => r.id));
    bench(`${count} rows, 51 documents in the outline, 1 in 50 rows selected`, () => {
      buildAssistantContext(book, book.documents[0]!, null, { rows: true, image: false, outline: true, selectedIds });
    });
  }
});

// A 500-row proposal two ways: one insert of 500 rows at the end, and 500 one-row
// replaces spread over the document.
function proposals(doc: Row[]): Record<string, RowsProposal> {
  const newRow = (i: number) => ({ type: "text", data: `Nový řádek ${i}` });
  const step = Math.floor(doc.length / 500);
  const made = {
    "insert 500 rows at the end": [{ op: "insert", index: doc.length, rows: Array.from({ length: 500 }, (_, i) => newRow(i)) }],
    "500 one-row replaces": Array.from({ length: 500 }, (_, i) => ({ op: "replace", index: i * step, count: 1, rows: [newRow(i)] })),
  };
  const snapshot = doc.map((r) => ({ id: r.id, data: r.data }));
  return Object.fromEntries(
    Object.entries(made).map(([name, operations]) => {
      const p = validateToolCall("propose_rows", { summary: name, operations }, { rowCount: doc.length, allowedTypes: ["text"] });
      return [name, attachSnapshots(p as RowsProposal, snapshot)];
    }),
  );
}

for (const count of [5_000, 10_000]) {
  describe(`a 500-row proposal on a ${count}-row document`, () => {
    const base = rows(count);
    for (const [name, proposal] of Object.entries(proposals(base))) {
      bench(`${name}: rebase and apply`, () => {
        const items = base.slice();
        const rebased = rebaseRowOperations(proposal.operations, items, count);
        if (!rebased.ok) throw new Error(rebased.error);
        new ApplyRowsCommand(items, rebased.operations, rowFromProposal, name).execute();
      });

      const undone = base.slice();
      const rebased = rebaseRowOperations(proposal.operations, undone, count);
      if (!rebased.ok) throw new Error(rebased.error);
      const command = new ApplyRowsCommand(undone, rebased.operations, rowFromProposal, name);
      command.execute();
      bench(`${name}: undo`, () => {
        command.undo();
      });

      // The whole step as the session takes it: rebase, the store's execute, then its undo.
      const store = new BookStore({ storage: new MemoryAutosaveStore(), restore: false });
      store.fillDocument(store.activeNode.id, base.slice());
      bench(`${name}: apply and undo through the book store`, () => {
        const r = rebaseRowOperations(proposal.operations, store.items, count);
        if (!r.ok) throw new Error(r.error);
        store.execute(new ApplyRowsCommand(store.items, r.operations, rowFromProposal, name));
        store.undo();
      });
    }
  });
}

describe("repair of cut-off arguments", () => {
  for (const count of [1_000, 10_000]) {
    const args = JSON.stringify({
      summary: "s",
      operations: [{ op: "insert", index: 0, rows: rows(count).map((r) => ({ type: r.type, data: r.data })) }],
    });
    const cut = args.slice(0, args.length - 40);
    // A grammar error near the start: every later cut point would fail to parse.
    const broken = cut.slice(0, 30) + "}" + cut.slice(31);
    bench(`${count} rows (${Math.round(cut.length / 1024)} KiB), cut off`, () => {
      repairTruncatedJson(cut);
    });
    bench(`${count} rows (${Math.round(cut.length / 1024)} KiB), broken near the start`, () => {
      repairTruncatedJson(broken);
    });
  }
});
