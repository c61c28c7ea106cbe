import { describe, expect, it } from "vitest";
import { ChangeRowTypeCommand, CommandHistory, CompositeCommand, DeleteRowCommand, InsertRowCommand, MoveRowCommand, PasteRowsCommand, type EditCommand } from "./commands";
import type { Row } from "./model";
import { RowSelection } from "./selection";

const row = (id: string, type = "text"): Row => ({ id, type, data: id });
const ids = (items: Row[]) => items.map((r) => r.id);

/** Appends a letter to a log; merges into a previous one when both are mergeable. */
class LogCommand implements EditCommand {
  description = "Log";
  executed = 0;
  constructor(
    private log: string[],
    public text: string,
    public mergeable = false,
  ) {}
  execute() {
    this.executed++;
    this.log.push(this.text);
  }
  undo() {
    this.log.pop();
  }
  merge?(next: EditCommand): boolean {
    if (!this.mergeable || !(next instanceof LogCommand)) return false;
    this.log[this.log.length - 1] = this.text = next.text;
    return true;
  }
}

describe("CommandHistory", () => {
  it("undoes and redoes in stack order and drops the redo list on a new step", () => {
    const log: string[] = [];
    const h = new CommandHistory();
    h.execute(new LogCommand(log, "A"));
    h.execute(new LogCommand(log, "B"));
    h.undo();
    h.undo();
    expect(log).toEqual([]);
    h.redo();
    expect(log).toEqual(["A"]);
    h.execute(new LogCommand(log, "C"));
    expect(h.canRedo()).toBe(false);
    h.redo();
    expect(log).toEqual(["A", "C"]);
  });

  it("keeps sequence numbers through undo and redo, across histories", () => {
    const h1 = new CommandHistory();
    const h2 = new CommandHistory();
    const log: string[] = [];
    h1.execute(new LogCommand(log, "a"));
    h2.execute(new LogCommand(log, "b"));
    const [s1, s2] = [h1.undoSeq(), h2.undoSeq()];
    expect(s2).toBeGreaterThan(s1);
    h2.undo();
    expect(h2.redoSeq()).toBe(s2);
    h2.redo();
    expect(h2.undoSeq()).toBe(s2);
  });

  it("a merge runs no execute, renumbers the step and empties the redo list", () => {
    const log: string[] = [];
    const h = new CommandHistory();
    h.execute(new LogCommand(log, "x"));
    h.undo();
    const first = new LogCommand(log, "a", true);
    h.execute(first);
    const seq = h.undoSeq();
    first.mergeable = false;
    h.execute(new LogCommand(log, "b"));
    h.undo();
    first.mergeable = true;
    // Redo list holds "b"; now a mergeable step merges into "a"
    const merged = new LogCommand(log, "c");
    h.execute(merged);
    expect(merged.executed).toBe(0);
    expect(h.undoSeq()).toBeGreaterThan(seq);
    expect(h.canRedo()).toBe(false);
    expect(log).toEqual(["c"]);
    expect(h.past.length).toBe(1);
  });

  it("does nothing on empty lists and answers -1", () => {
    const h = new CommandHistory();
    h.undo();
    h.redo();
    expect([h.undoSeq(), h.redoSeq(), h.canUndo(), h.canRedo()]).toEqual([-1, -1, false, false]);
  });
});

describe("row commands", () => {
  it.each<[string, (items: Row[]) => EditCommand, string[]]>([
    ["insert", (items) => new InsertRowCommand(items, 1, row("n")), ["a", "n", "b", "c"]],
    ["delete", (items) => new DeleteRowCommand(items, 1), ["a", "c"]],
    ["paste", (items) => new PasteRowsCommand(items, 3, [row("p"), row("q")]), ["a", "b", "c", "p", "q"]],
    ["move down", (items) => new MoveRowCommand(items, 0, 2), ["b", "c", "a"]],
    ["move up", (items) => new MoveRowCommand(items, 2, 0), ["c", "a", "b"]],
  ])("%s executes, undoes and redoes with the same row objects", (_, make, after) => {
    const items = [row("a"), row("b"), row("c")];
    const before = [...items];
    const cmd = make(items);
    cmd.execute();
    expect(ids(items)).toEqual(after);
    const executed = [...items];
    cmd.undo();
    expect(items).toEqual(before);
    items.forEach((r, i) => expect(r).toBe(before[i]));
    cmd.execute();
    items.forEach((r, i) => expect(r).toBe(executed[i]));
  });

  it("labels pastes by count", () => {
    expect(new PasteRowsCommand([], 0, [row("a")]).description).toBe("Paste 1 row");
    expect(new PasteRowsCommand([], 0, [row("a"), row("b"), row("c")]).description).toBe("Paste 3 rows");
  });

  it("deleting past the end changes nothing either way", () => {
    const items = [row("a")];
    const cmd = new DeleteRowCommand(items, 5);
    cmd.execute();
    cmd.undo();
    expect(ids(items)).toEqual(["a"]);
  });

  it("changes a row's type by id, and does nothing when the row is gone", () => {
    const items = [row("a"), row("b")];
    const cmd = new ChangeRowTypeCommand(items, "b", "math");
    cmd.execute();
    items.reverse();
    expect(items.find((r) => r.id === "b")!.type).toBe("math");
    cmd.undo();
    expect(items.map((r) => r.type)).toEqual(["text", "text"]);
    const gone = new ChangeRowTypeCommand(items, "zz", "math");
    gone.execute();
    gone.undo();
    expect(items.map((r) => r.type)).toEqual(["text", "text"]);
  });

  it("a composite of deletions from the highest index down restores every row on undo", () => {
    const items = ["a", "b", "c", "d", "e"].map((id) => row(id));
    const cmd = new CompositeCommand("Delete rows", [4, 2, 1].map((i) => new DeleteRowCommand(items, i)));
    cmd.execute();
    expect(ids(items)).toEqual(["a", "d"]);
    cmd.undo();
    expect(ids(items)).toEqual(["a", "b", "c", "d", "e"]);
    expect(cmd.description).toBe("Delete rows");
  });

  it("name the rows they change and where the first of them stands, for the focus after an undo", () => {
    const items = () => ["a", "b", "c", "d"].map((id) => row(id));
    const cases: [string, (list: Row[]) => EditCommand, { ids: string[]; index: number }][] = [
      ["insert", (l) => new InsertRowCommand(l, 2, row("n")), { ids: ["n"], index: 2 }],
      ["delete", (l) => new DeleteRowCommand(l, 1), { ids: ["b"], index: 1 }],
      ["paste", (l) => new PasteRowsCommand(l, 4, [row("p"), row("q")]), { ids: ["p", "q"], index: 4 }],
      ["move", (l) => new MoveRowCommand(l, 2, 1), { ids: ["c"], index: -1 }],
      ["type", (l) => new ChangeRowTypeCommand(l, "d", "math"), { ids: ["d"], index: -1 }],
      [
        "composite: the rows of its parts, the first place any of them took rows from",
        (l) => new CompositeCommand("Delete rows", [new DeleteRowCommand(l, 3), new DeleteRowCommand(l, 1), new MoveRowCommand(l, 0, 1)]),
        { ids: ["d", "b", "a"], index: 1 },
      ],
    ];
    for (const [name, make, expected] of cases) {
      const cmd = make(items());
      cmd.execute();
      expect(cmd.changedRows?.(), name).toEqual(expected);
      cmd.undo();
      expect(cmd.changedRows?.(), `${name}, undone`).toEqual(expected);
    }
  });
});

describe("RowSelection", () => {
  const order = ["r1", "r2", "r3", "r4"];

  it("selects ranges from the anchor in document order and keeps the anchor", () => {
    const s = new RowSelection();
    s.selectOne("r3");
    s.selectRange(order, "r1");
    expect(s.getSelectedIds()).toEqual(["r1", "r2", "r3"]);
    expect(s.anchorId).toBe("r3");
    s.selectRange(order, "r4");
    expect(s.getSelectedIds()).toEqual(["r3", "r4"]);
    expect(s.selectionCount.value).toBe(2);
  });

  it("without an anchor selects just the target; an anchor outside the list changes nothing", () => {
    const s = new RowSelection();
    s.selectRange(order, "r2");
    expect([s.getSelectedIds(), s.anchorId]).toEqual([["r2"], "r2"]);
    s.selectOne("gone");
    s.selectRange(order, "r4");
    expect(s.getSelectedIds()).toEqual(["gone"]);
  });

  it("toggle keeps insertion order, and toggling the anchor off clears it", () => {
    const s = new RowSelection();
    s.toggle("r3");
    s.toggle("r1");
    expect(s.getSelectedIds()).toEqual(["r3", "r1"]);
    const before = s.selectedIds.value;
    s.toggle("r1");
    expect(s.selectedIds.value).not.toBe(before);
    expect([s.anchorId, s.isSelected("r1")]).toEqual([null, false]);
    s.selectRange(order, "r4");
    expect(s.getSelectedIds()).toEqual(["r4"]);
    s.clear();
    expect([s.hasSelection.value, s.anchorId]).toEqual([false, null]);
  });
});
