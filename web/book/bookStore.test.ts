import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { assetContentId } from "./assets";
import { IndexedDbAutosaveStore, MemoryAutosaveStore, type AutosaveStore } from "./autosave";
import { writeBookFile, readBookFile } from "./bookFile";
import { BookStore } from "./bookStore";
import { ChangeRowTypeCommand, InsertRowCommand, type EditCommand } from "./commands";
import { flattenDocuments, createBook, type Row } from "./model";
import { rowSelection } from "./selection";
import { localeSetting } from "../i18n";

function memoryLocalStorage(initial: Record<string, string> = {}) {
  const map = new Map(Object.entries(initial));
  vi.stubGlobal("localStorage", {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, String(v)),
    removeItem: (k: string) => void map.delete(k),
  });
  return map;
}

const quiet = (storage: AutosaveStore = new MemoryAutosaveStore()) => new BookStore({ storage, restore: false });
const rows = (...data: string[]): Row[] => data.map((d, i) => ({ id: `r${i}-${d}`, type: "text", data: d }));
const png = (n: number) => new Uint8Array([0x89, 0x50, 0x4e, 0x47, n]);
const names = (s: BookStore) => flattenDocuments(s.book.value.documents).map((d) => d.name);
const info = { mime: "image/png", width: 4, height: 3 };

/** A command on the book history that renames the book, as the assistant's steps would. */
function renameBookStep(s: BookStore, name: string): EditCommand {
  let before = "";
  return {
    description: "Rename",
    execute: () => {
      before = s.book.peek().name;
      s.book.peek().name = name;
    },
    undo: () => {
      s.book.peek().name = before;
    },
  };
}

beforeEach(() => memoryLocalStorage());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("undo and redo across the document and book histories", () => {
  it("undoes the later step first and redoes the earlier one first", () => {
    const s = quiet();
    s.execute(new InsertRowCommand(s.items, 0, rows("a")[0]!));
    s.executeBook(renameBookStep(s, "Renamed"));
    s.undo();
    expect([s.book.value.name, s.items.length]).toEqual(["Untitled", 1]);
    s.undo();
    expect(s.items.length).toBe(0);
    expect(s.canUndo.value).toBe(false);
    s.redo();
    expect([s.book.value.name, s.items.length]).toEqual(["Untitled", 1]);
    s.redo();
    expect(s.book.value.name).toBe("Renamed");
    expect(s.canRedo.value).toBe(false);
  });

  it("does nothing, and changes no revision, when there is nothing to undo or redo", () => {
    const s = quiet();
    s.undo();
    s.redo();
    expect([s.revision.value, s.modified.value, s.saveTimer]).toEqual([0, false, null]);
  });

  it("keeps steps with their document across a switch", () => {
    const s = quiet();
    const first = s.activeDocId.value;
    s.execute(new InsertRowCommand(s.items, 0, rows("a")[0]!));
    const second = s.addDocument("Two");
    s.setActiveDocument(second);
    expect(s.canUndo.value).toBe(false);
    s.setActiveDocument(first);
    s.undo();
    expect(s.items.length).toBe(0);
  });
});

describe("rows, trailing row and modified state", () => {
  it("typing into the trailing row changes nothing; committing makes one step and keeps its id", () => {
    const s = quiet();
    const trailing = s.trailingRow.value;
    s.setTrailingRowData("hello");
    expect([s.items.length, s.revision.value, s.canUndo.value]).toEqual([0, 0, false]);
    s.commitTrailingRow();
    expect(s.items.map((r) => [r.id, r.data])).toEqual([[trailing.id, "hello"]]);
    expect(trailing.id).toMatch(/^trailing-/);
    expect(s.trailingRow.value.id).not.toBe(trailing.id);
    expect(s.histories.get(s.activeDocId.value)!.past.map((e) => e.cmd.description)).toEqual(["Insert row"]);
    s.setTrailingRowType("math");
    expect(s.items.map((r) => r.type)).toEqual(["text", "math"]);
  });

  it("inserts after a row, or at the end for an unknown id, with an edit as one composite step", () => {
    const s = quiet();
    s.fillDocument(s.activeDocId.value, rows("a", "b"));
    const r1 = s.insertRowAfter("r0-a", "math");
    const r2 = s.insertRowAfter("nope");
    expect(s.items.map((r) => r.id)).toEqual(["r0-a", r1.id, "r1-b", r2.id]);
    expect(r1.id).toMatch(/^row-\d+-[0-9a-z]+$/);
    const edit = new ChangeRowTypeCommand(s.items, "r1-b", "heading1");
    const r3 = s.insertRowAfter("r1-b", "text", [edit]);
    expect(s.items.find((r) => r.id === "r1-b")!.type).toBe("heading1");
    s.undo();
    expect(s.items.find((r) => r.id === "r1-b")!.type).toBe("text");
    expect(s.items.some((r) => r.id === r3.id)).toBe(false);
  });

  it.each([
    ["heading2", "text"],
    ["heading1", "text"],
    ["page-break", "text"],
    ["hr", "text"],
    ["math", "math"],
    ["text", "text"],
  ])("continuation of %s is %s", (type, next) => expect(BookStore.continuationType(type)).toBe(next));

  it("direct row changes make no step but make the book modified until saved", () => {
    const s = quiet();
    s.fillDocument(s.activeDocId.value, rows("a"));
    s.markSaved("/tmp/x.qlt");
    s.setRowData("r0-a", "b");
    s.updateItemType("r0-a", "math");
    s.updateItemComment("r0-a", "note");
    expect(s.items[0]).toMatchObject({ data: "b", type: "math", comment: "note" });
    expect([s.modified.value, s.canUndo.value, s.filePath.value]).toEqual([true, false, "/tmp/x.qlt"]);
    s.markSaved(null);
    expect([s.modified.value, s.filePath.value]).toEqual([false, null]);
  });

  it("the view's items are the active document's own row list", () => {
    const s = quiet();
    expect(s.document.value.items).toBe(s.activeNode.items);
    s.execute(new InsertRowCommand(s.document.value.items, 0, rows("x")[0]!));
    expect(s.activeNode.items.length).toBe(1);
  });
});

describe("autosave scheduling", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));

  it("saves once, 500 ms after the last of changes that came 300 ms apart, and only what changed", async () => {
    const storage = new MemoryAutosaveStore();
    const saveChanges = vi.spyOn(storage, "saveChanges");
    const s = quiet(storage);
    s.fillDocument(s.activeDocId.value, rows("a"));
    await vi.advanceTimersByTimeAsync(300);
    s.setRowData("r0-a", "b");
    await vi.advanceTimersByTimeAsync(499);
    expect(saveChanges).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await s.saving;
    expect(saveChanges).toHaveBeenCalledTimes(1);
    expect(await storage.loadDocument(s.activeDocId.value)).toEqual({ id: s.activeDocId.value, items: [{ type: "text", data: "b" }] });
    // The small book record is written once, to remember that the book now has unsaved changes.
    const written = () => saveChanges.mock.calls.map(([c]) => [c.documents?.map((d) => d.id), c.book?.modified]);
    expect(written()).toEqual([[[s.activeDocId.value], true]]);
    s.setRowData("r0-a", "c");
    await vi.advanceTimersByTimeAsync(500);
    await s.saving;
    expect(written()).toEqual([
      [[s.activeDocId.value], true],
      [[s.activeDocId.value], undefined],
    ]);
  });

  it("a document switch is saved without making the book modified", async () => {
    const storage = new MemoryAutosaveStore();
    const s = quiet(storage);
    const second = s.addDocument();
    s.markSaved(null);
    s.setActiveDocument(second);
    expect(s.modified.value).toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    await s.saving;
    expect((await storage.loadBook())?.activeDocId).toBe(second);
  });

  it("writes plain records: no signals, URLs or row ids", async () => {
    const storage = new MemoryAutosaveStore();
    const s = quiet(storage);
    await s.setSourceImage(s.activeDocId.value, png(1), { ...info, name: "p.png" });
    s.fillDocument(s.activeDocId.value, rows("a"));
    await s.flush();
    const book = await storage.loadBook();
    expect(JSON.parse(JSON.stringify(book))).toEqual(book);
    expect(Object.getPrototypeOf(book!.layout)).toBe(Object.prototype);
    expect(JSON.stringify(await storage.loadDocument(s.activeDocId.value))).not.toContain("r0-a");
  });
});

describe("loading books", () => {
  it("loads a file: new generation, fresh autosave without the conversation, not modified, missing images reported", async () => {
    const storage = new MemoryAutosaveStore();
    await storage.saveConversation({ version: 1, messages: ["old"] });
    const s = quiet(storage);
    const book = createBook();
    book.name = "Loaded";
    book.documents[0]!.items.push({ id: "x", type: "text", data: "a" });
    book.documents[0]!.source = { assetId: "gone", mime: "image/png", width: 1, height: 1, rotation: 0 };
    const file = writeBookFile(book, () => undefined);
    const json = new TextEncoder().encode(JSON.stringify({ format: "Quillet", documents: [{ sources: [{ mime: "image/png", file: "images/x.png" }] }] }));
    expect(await s.loadBookFile(json)).toEqual(["images/x.png"]);
    expect(await s.loadBookFile(file)).toEqual([]);
    expect([s.book.value.name, s.bookGeneration.value, s.modified.value, s.filePath.value]).toEqual(["Loaded", 2, false, null]);
    expect(s.activeNode.source).toBeUndefined();
    expect(await storage.loadConversation()).toBeNull();
    expect((await storage.loadDocument(s.activeDocId.value))?.items).toEqual([{ type: "text", data: "a" }]);
  });

  it("refuses bytes that are not a book file before anything changes", async () => {
    const s = quiet();
    const before = s.book.value;
    await expect(s.loadBookFile(new TextEncoder().encode('{"format":"x"}'))).rejects.toThrow("Unknown format: x");
    expect([s.book.value, s.bookGeneration.value, s.revision.value]).toEqual([before, 0, 0]);
  });

  it("drops a source whose image is not among the loaded images", async () => {
    const s = quiet();
    const book = createBook();
    const bytes = png(7);
    const id = assetContentId(bytes);
    const kept = book.documents[0]!;
    kept.source = { assetId: id, mime: "image/png", width: 1, height: 1, rotation: 0 };
    book.documents.push({ id: "d2", name: "Two", items: [], children: [], source: { assetId: "nope", mime: "image/png", width: 1, height: 1, rotation: 0 } });
    await s.loadBook(book, [{ id, mime: "image/png", bytes }]);
    expect(s.book.value.documents.map((d) => d.source?.assetId)).toEqual([id, undefined]);
    expect(book.documents[1]!.source).toBeDefined(); // the caller's book is copied, not changed
  });

  it("starts a new book with the stored layout defaults, ignoring a value of the wrong shape", async () => {
    const storage = memoryLocalStorage();
    const s = quiet();
    s.updateLayout({ pageSize: "A5" });
    expect(JSON.parse(storage.get("braille-layout-defaults")!)).toEqual({ pageSize: "A5", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 });
    await s.newDocument();
    expect([s.book.value.name, names(s), s.book.value.layout.pageSize, s.modified.value]).toEqual(["Untitled", ["Document 1"], "A5", false]);
    for (const bad of ["null", '{"pageSize":7,"margins":null}', "not json"]) {
      storage.set("braille-layout-defaults", bad);
      await s.newDocument();
      expect(s.book.value.layout).toEqual({ pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 });
    }
  });

  it("an image set while a full rewrite is queued survives the rewrite", async () => {
    const storage = new MemoryAutosaveStore();
    const s = quiet(storage);
    const loading = s.loadBook(createBook());
    const id = await s.setSourceImage(s.activeDocId.value, png(3), info);
    await loading;
    await s.flush();
    expect(await storage.getAsset(id)).not.toBeNull();
    expect((await storage.loadBook())?.documents[0]?.source?.assetId).toBe(id);
  });
});

describe("start-up restore", () => {
  it("with nothing stored keeps the fresh book unmodified and saves it after 500 ms", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const storage = new MemoryAutosaveStore();
    const s = new BookStore({ storage });
    await s.ready;
    expect([s.book.value.name, names(s), s.modified.value]).toEqual(["Untitled", ["Document 1"], false]);
    expect(await storage.loadBook()).toBeNull();
    await vi.advanceTimersByTimeAsync(500);
    await s.saving;
    expect((await storage.loadBook())?.name).toBe("Untitled");
    expect(await storage.loadDocument(s.activeDocId.value)).toEqual({ id: s.activeDocId.value, items: [] });
  });

  it("names the fresh book in the interface language", async () => {
    localeSetting.set("cs");
    try {
      const s = new BookStore({ storage: new MemoryAutosaveStore() });
      await s.ready;
      expect([s.book.value.name, names(s)]).toEqual(["Bez názvu", ["Dokument 1"]]);
    } finally {
      localeSetting.set("auto");
    }
  });

  it("reloads everything from one database into a second store, without a new generation", async () => {
    const factory = new IDBFactory();
    const first = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
    await first.ready;
    first.updateMeta({ name: "Reading", author: "Ann", translatorId: "en" });
    first.updateLayout({ orientation: "portrait", margins: [5, 6, 7, 8] });
    const top = first.activeDocId.value;
    first.fillDocument(top, [{ id: "a", type: "heading1", data: "Title", comment: "check" }, { id: "b", type: "text", data: "TE1[]" }]);
    const child = first.addDocument("Child", top);
    first.setActiveDocument(child);
    first.commitTrailingRow();
    const imageId = await first.setSourceImage(child, png(5), { ...info, name: "scan.png" });
    first.rotateSourceImage(child, 90);
    first.setArchetype(top, "worksheet");
    await first.flush();
    await first.storage.saveConversation({ version: 1, messages: [] });

    const second = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
    await second.ready;
    const b = second.book.value;
    expect([b.name, b.author, b.translatorId, b.version]).toEqual(["Reading", "Ann", "en", "1.0"]);
    expect(b.layout).toEqual({ pageSize: "A4", orientation: "portrait", margins: [5, 6, 7, 8], maxCharsPerLine: 40 });
    expect(names(second)).toEqual(["Document 1", "Child"]);
    const [t, c] = flattenDocuments(b.documents);
    expect([t!.id, c!.id, second.activeDocId.value]).toEqual([top, child, child]);
    expect(t!.items.map(({ type, data, comment }) => [type, data, comment])).toEqual([
      ["heading1", "Title", "check"],
      ["text", "TE1[]", undefined],
    ]);
    expect(t!.items[0]!.id).toMatch(/^row-/);
    expect(t!.archetypeId).toBe("worksheet");
    expect(c!.items.length).toBe(1);
    expect(c!.source).toEqual({ assetId: imageId, mime: "image/png", width: 4, height: 3, rotation: 90, name: "scan.png" });
    expect([...new Uint8Array(await second.assets.value.get(imageId)!.blob.arrayBuffer())]).toEqual([...png(5)]);
    expect([second.modified.value, second.bookGeneration.value]).toEqual([true, 0]);
    expect(await second.storage.loadConversation()).not.toBeNull();
  });

  it("keeps unsaved changes and the book's file path across a restart", async () => {
    const factory = new IDBFactory();
    const restart = async () => {
      const s = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
      await s.ready;
      return s;
    };
    const first = await restart();
    first.fillDocument(first.activeDocId.value, rows("saved"));
    first.markSaved("/home/u/cviceni.qlt");
    await first.flush();
    let s = await restart();
    expect([s.modified.value, s.filePath.value]).toEqual([false, "/home/u/cviceni.qlt"]);

    // A row typed after saving: the next start has it, knows it is unsaved and where the book belongs.
    s.setTrailingRowData("typed after saving");
    s.commitTrailingRow();
    await s.flush();
    s = await restart();
    expect([s.items.map((r) => r.data), s.modified.value, s.filePath.value]).toEqual([
      ["saved", "typed after saving"],
      true,
      "/home/u/cviceni.qlt",
    ]);

    // Saving it (as Save does) is remembered without any further change.
    s.markSaved("/home/u/cviceni.qlt");
    await s.flush();
    s = await restart();
    expect([s.modified.value, s.filePath.value]).toEqual([false, "/home/u/cviceni.qlt"]);

    // A new book forgets both.
    s.commitTrailingRow();
    await s.newDocument();
    await s.flush();
    s = await restart();
    expect([s.modified.value, s.filePath.value]).toEqual([false, null]);
  });

  it.each([
    ["a text for the modified state", { modified: "yes", filePath: "/b.qlt" }, false, "/b.qlt"],
    ["a number for the path", { modified: true, filePath: 42 }, true, null],
    ["an empty path", { modified: true, filePath: "" }, true, null],
  ])("reads the stored modified state and path as outside input: %s", async (_, fields, modified, filePath) => {
    const storage = new MemoryAutosaveStore();
    await storage.saveBook({ format: "Quillet", version: "1.0", name: "S", author: "", layout: createBook().layout, documents: [{ id: "d", name: "D", children: [] }], activeDocId: "d", ...(fields as object) });
    const s = new BookStore({ storage });
    await s.ready;
    expect([s.modified.value, s.filePath.value]).toEqual([modified, filePath]);
  });

  it("repairs a stored layout of the wrong shape and drops sources whose image is gone", async () => {
    const storage = new MemoryAutosaveStore();
    await storage.saveBook({
      format: "Quillet",
      version: "1.0",
      name: "S",
      author: "",
      layout: null as never,
      documents: [{ id: "d1", name: "One", children: [], source: { assetId: "gone", mime: "image/png", width: 1, height: 1, rotation: 0 } }],
      activeDocId: "missing",
    });
    const s = new BookStore({ storage });
    await s.ready;
    expect(s.book.value.layout).toEqual({ pageSize: "A4", orientation: "landscape", margins: [20, 20, 20, 20], maxCharsPerLine: 40 });
    expect([s.activeDocId.value, s.activeNode.source, s.items]).toEqual(["d1", undefined, []]);
  });

  it("opens a pending file first and deletes it; a legacy copy is read once", async () => {
    const storage = new MemoryAutosaveStore();
    const pendingBook = createBook();
    pendingBook.name = "Pending";
    await storage.savePendingFile(writeBookFile(pendingBook, () => undefined));
    const local = memoryLocalStorage({ "braille-autosave": JSON.stringify({ format: "Quillet", name: "Legacy" }) });
    const s = new BookStore({ storage });
    await s.ready;
    expect([s.book.value.name, s.bookGeneration.value, s.modified.value]).toEqual(["Pending", 1, false]);
    expect(await storage.loadPendingFile()).toBeNull();
    expect(local.has("braille-autosave")).toBe(true);

    const again = new BookStore({ storage });
    await again.ready;
    expect(again.book.value.name).toBe("Legacy");
    expect(local.has("braille-autosave")).toBe(false);
    expect((await storage.loadBook())?.name).toBe("Legacy");
  });

  it("keeps the fresh book and schedules nothing when the autosave cannot be read", async () => {
    const storage = new MemoryAutosaveStore();
    vi.spyOn(storage, "loadBook").mockRejectedValue(new Error("broken"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = new BookStore({ storage });
    await s.ready;
    expect([s.book.value.name, s.saveTimer, s.modified.value]).toEqual(["Untitled", null, false]);
  });

  it("goes on to the next source when the pending file is unreadable", async () => {
    const storage = new MemoryAutosaveStore();
    await storage.savePendingFile(new Uint8Array([0x50, 0x4b, 3, 4, 0]));
    await storage.saveBook({ format: "Quillet", version: "1.0", name: "Stored", author: "", layout: createBook().layout, documents: [{ id: "d", name: "D", children: [] }], activeDocId: "d" });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = new BookStore({ storage });
    await s.ready;
    expect(s.book.value.name).toBe("Stored");
    expect(await storage.loadPendingFile()).toBeNull();
  });

  it("keeps edits made before the restore settled, and counts them as changes", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // Nothing stored: the early edit stays and the book is modified.
    const empty = new BookStore({ storage: new MemoryAutosaveStore() });
    empty.commitTrailingRow();
    await empty.ready;
    expect([empty.items.length, empty.modified.value]).toEqual([1, true]);

    // A stored book: it is restored and the early document is kept beside it, undo included.
    const storage = new MemoryAutosaveStore();
    await storage.saveBook({ format: "Quillet", version: "1.0", name: "Stored", author: "", layout: createBook().layout, documents: [{ id: "d", name: "Stored doc", children: [] }], activeDocId: "d" });
    const s = new BookStore({ storage });
    s.setTrailingRowData("typed early");
    s.commitTrailingRow();
    await s.ready;
    expect(s.book.value.name).toBe("Stored");
    expect(names(s)).toEqual(["Stored doc", "Document 1"]);
    expect([s.items.map((r) => r.data), s.modified.value, s.canUndo.value]).toEqual([["typed early"], true, true]);
    await s.flush();
    expect((await storage.loadBook())?.documents.map((d) => d.name)).toEqual(["Stored doc", "Document 1"]);
  });

  it("does not write the fresh book over the stored one while the restore is still reading", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const storage = new MemoryAutosaveStore();
    await storage.saveBook({ format: "Quillet", version: "1.0", name: "Stored", author: "", layout: createBook().layout, documents: [{ id: "d", name: "Stored doc", children: [] }], activeDocId: "d" });
    await storage.saveDocument({ id: "d", items: [{ type: "text", data: "kept" }] });
    let release!: (v: Uint8Array | null) => void;
    vi.spyOn(storage, "loadPendingFile").mockReturnValueOnce(new Promise((r) => (release = r)));
    const s = new BookStore({ storage });
    s.commitTrailingRow();
    s.renameDocument(s.activeDocId.value, "Early");
    // The autosave timer runs out while the start is still waiting for the database.
    await vi.advanceTimersByTimeAsync(500);
    release(null);
    await s.ready;
    expect([s.book.value.name, names(s)]).toEqual(["Stored", ["Stored doc", "Early"]]);
    expect(s.findNodeById("d")!.items.map((r) => r.data)).toEqual(["kept"]);
    await s.flush();
    expect((await storage.loadBook())?.name).toBe("Stored");
  });

  it.each([
    ["the autosave", false],
    ["a pending file", true],
  ])("keeps an image set before the restore from %s settled", async (_, fromFile) => {
    const storage = new MemoryAutosaveStore();
    await storage.saveBook({ format: "Quillet", version: "1.0", name: "Stored", author: "", layout: createBook().layout, documents: [{ id: "d", name: "Stored doc", children: [] }], activeDocId: "d" });
    let release!: (v: Uint8Array | null) => void;
    vi.spyOn(storage, "loadPendingFile").mockReturnValueOnce(new Promise((r) => (release = r)));
    const s = new BookStore({ storage });
    const setting = s.setSourceImage(s.activeDocId.value, png(9), info);
    const file = createBook();
    file.name = "Stored";
    release(fromFile ? writeBookFile(file, () => undefined) : null);
    const id = await setting;
    await s.ready;
    await s.flush();
    const early = s.book.value.documents.at(-1)!;
    expect([s.book.value.name, early.source?.assetId]).toEqual(["Stored", id]);
    expect(s.sourceImageUrl(early)).not.toBeNull();
    expect(await storage.getAsset(id)).not.toBeNull();
    expect((await storage.loadBook())?.documents.at(-1)?.source?.assetId).toBe(id);
  });
});

/** A memory store whose writes fail, as a full disk fails them, while `reason` is set. */
function flakyStore() {
  const storage = new MemoryAutosaveStore();
  const state = { reason: null as string | null };
  for (const op of ["saveChanges", "putAsset", "deleteAsset", "deleteDocuments", "replaceAll"] as const) {
    const real = (storage[op] as (...args: unknown[]) => Promise<void>).bind(storage);
    vi.spyOn(storage, op).mockImplementation(((...args: unknown[]) =>
      state.reason === null ? real(...args) : Promise.reject(new DOMException(state.reason, "QuotaExceededError"))) as never);
  }
  return { storage, state };
}

describe("autosave writes that fail", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));

  it("keep their changes marked and are tried again, later each time, saying why until one succeeds; a restart then loses nothing", async () => {
    const { storage, state } = flakyStore();
    const first = new BookStore({ storage });
    await first.ready;
    const gone = first.addDocument("Gone");
    await first.flush();
    vi.spyOn(console, "error").mockImplementation(() => {});

    // The disk fills up; the user goes on working.
    state.reason = "The disk is full";
    const home = first.activeDocId.value;
    first.fillDocument(home, rows("typed"));
    const pictured = first.addDocument("Pictured");
    await first.setSourceImage(pictured, png(7), info);
    first.deleteDocument(gone);
    first.updateMeta({ name: "Renamed" });
    // The image failed at once, and that is said at once; the changes are tried 500 ms on, as usual.
    expect(first.saveFailure.value).toBe("The disk is full");
    const tries = vi.mocked(storage.saveChanges);
    tries.mockClear();
    await vi.advanceTimersByTimeAsync(500);
    await first.saving;
    expect(tries).toHaveBeenCalledTimes(1);

    // Then 2 s later, then 5 s; typing meanwhile does not put a try off.
    await vi.advanceTimersByTimeAsync(1999);
    first.setRowData("r0-typed", "typed more");
    expect(tries).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    await first.saving;
    expect(tries).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(4999);
    expect(tries).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    await first.saving;
    expect(tries).toHaveBeenCalledTimes(3);
    expect(first.saveFailure.value).toBe("The disk is full");

    // Room again: the next try writes everything and the failure is over.
    state.reason = null;
    await vi.advanceTimersByTimeAsync(10000);
    await first.saving;
    expect(tries).toHaveBeenCalledTimes(4);
    expect(first.saveFailure.value).toBeNull();
    expect(first.modified.value).toBe(true);

    const second = new BookStore({ storage });
    await second.ready;
    expect([second.book.value.name, names(second)]).toEqual(["Renamed", ["Document 1", "Pictured"]]);
    expect(second.findNodeById(home)?.items.map((r) => r.data)).toEqual(["typed more"]);
    expect(second.sourceImageUrl(second.findNodeById(pictured)!)).not.toBeNull();
    expect(await storage.loadDocument(gone)).toBeNull();
  });

  it("rewrite a whole loaded book again, and say so at start when the autosave cannot be opened", async () => {
    const { storage, state } = flakyStore();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const s = quiet(storage);
    state.reason = "The disk is full";
    await s.loadBookFile(writeBookFile({ ...createBook(), name: "Opened" }, () => undefined));
    expect(s.saveFailure.value).toBe("The disk is full");
    state.reason = null;
    await vi.advanceTimersByTimeAsync(1000);
    await s.saving;
    expect([s.saveFailure.value, (await storage.loadBook())?.name]).toEqual([null, "Opened"]);

    // A database that does not open (its folder could not be made) is reported as the book is restored.
    const closed = new IndexedDbAutosaveStore({
      open: () => {
        const req = { error: new DOMException("Unable to open database file on disk", "UnknownError") } as unknown as IDBOpenDBRequest;
        queueMicrotask(() => req.onerror?.(new Event("error")));
        return req;
      },
    } as unknown as IDBFactory);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const unopened = new BookStore({ storage: closed });
    await unopened.ready;
    expect(unopened.saveFailure.value).toBe("Unable to open database file on disk");

    // The host's reason for the same, given first, stays while writes keep failing.
    const told = new BookStore({ storage: closed });
    told.reportStorageUnavailable("the data folder could not be created");
    await told.ready;
    told.updateMeta({ name: "Typed" });
    await vi.advanceTimersByTimeAsync(500);
    await told.saving;
    expect(vi.mocked(console.error)).toHaveBeenCalledWith("[autosave] saving the book failed:", expect.objectContaining({ name: "AutosaveUnavailableError" }));
    expect(told.saveFailure.value).toBe("the data folder could not be created");
  });
});

describe("images no document uses at the restore", () => {
  const stored = (documents: unknown[]) => ({ format: "Quillet", version: "1.0", name: "S", author: "", layout: createBook().layout, documents, activeDocId: "d" }) as never;
  const source = (assetId: string) => ({ assetId, mime: "image/png", width: 1, height: 1, rotation: 0 });
  const storedImages = async (storage: AutosaveStore) => (await storage.loadAssetIds()).sort();

  it("are released: the images of documents a kill kept from being saved go, those in use stay", async () => {
    const factory = new IDBFactory();
    const first = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
    await first.ready;
    const kept = await first.setSourceImage(first.activeDocId.value, png(1), info);
    await first.flush();
    // An image set on a document is stored at once; the process is killed before the book is saved.
    for (const n of [1, 2, 3]) await first.setSourceImage(first.addDocument(`Task ${n}`), png(10 + n), info);
    clearTimeout(first.saveTimer!);
    expect((await storedImages(first.storage)).length).toBe(4);

    const second = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
    await second.ready;
    expect([names(second), [...second.assets.value.keys()]]).toEqual([["Document 1"], [kept]]);
    expect(await storedImages(second.storage)).toEqual([kept]);
  });

  // A document whose image cannot be read keeps it for the next start.
  const unreadableImage = (storage: AutosaveStore) => {
    const read = storage.getAsset.bind(storage);
    vi.spyOn(storage, "getAsset").mockImplementation(async (id) => (id === "a" ? Promise.reject(new Error("disk")) : read(id)));
  };
  it.each([
    ["the image of a document cannot be read", unreadableImage, "a"],
    ["the book record is not a record", (storage: AutosaveStore) => void storage.saveBook("broken" as never), undefined],
    [
      "a document entry has no id",
      (storage: AutosaveStore) =>
        void storage.saveBook(stored([{ id: "d", name: "D", children: [], source: source("a") }, { name: "lost", children: [], source: source("b") }])),
      "a",
    ],
    ["the stored images cannot be listed", (storage: AutosaveStore) => void vi.spyOn(storage, "loadAssetIds").mockRejectedValue(new Error("disk")), "a"],
  ])("are all kept when %s", async (_, spoil, keptSource) => {
    const storage = new MemoryAutosaveStore();
    await storage.saveBook(stored([{ id: "d", name: "D", children: [], source: source("a") }]));
    await storage.saveDocument({ id: "d", items: [] });
    for (const id of ["a", "b", "c"]) await storage.putAsset({ id, mime: "image/png", blob: new Blob([png(1)]) });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    spoil(storage);
    const s = new BookStore({ storage });
    await s.ready;
    // A later change stores the tree again.
    s.touchBook();
    await s.flush();
    vi.restoreAllMocks();
    const present = await Promise.all(["a", "b", "c"].map(async (id) => (await storage.getAsset(id)) !== null));
    expect(present).toEqual([true, true, true]);
    expect([s.activeNode.source?.assetId, (await storage.loadBook())?.documents[0]?.source?.assetId]).toEqual([keptSource, keptSource]);
  });

  it("keeps a document's image whose stored source lacks its type, which the image gives", async () => {
    const storage = new MemoryAutosaveStore();
    await storage.saveBook(stored([{ id: "d", name: "D", children: [], source: { assetId: "a", width: 2, height: 3 } }]));
    await storage.putAsset({ id: "a", mime: "image/jpeg", blob: new Blob([png(1)]) });
    const s = new BookStore({ storage });
    await s.ready;
    expect(s.activeNode.source).toEqual({ assetId: "a", mime: "image/jpeg", width: 2, height: 3, rotation: 0 });
    expect(await storedImages(storage)).toEqual(["a"]);
  });
});

describe("restoring corrupt autosave records", () => {
  // Three intact documents; the skeletons below reach them badly or not at all.
  const ROWS: Record<string, string> = { d1: "one", d2: "two", d3: "three" };
  const layout = createBook().layout;
  const book = (documents: unknown) => ({ format: "Quillet", version: "1.0", name: "Kept", author: "", layout, documents, activeDocId: "d1" });
  const node = (id: string, name: string, children: unknown[] = []) => ({ id, name, children });
  /** The restored tree as "name" lines, two blanks per level. */
  const outline = (s: BookStore) => {
    const lines: string[] = [];
    const walk = (nodes: typeof s.book.value.documents, depth: number) =>
      nodes.forEach((n) => (lines.push(`${"  ".repeat(depth)}${n.name}`), walk(n.children, depth + 1)));
    walk(s.book.value.documents, 0);
    return lines;
  };

  const cases: [string, () => unknown, string[]][] = [
    [
      "a node among its own children",
      () => {
        const one = node("d1", "One");
        one.children.push(one);
        return book([one, node("d2", "Two", [node("d3", "Three")])]);
      },
      ["One", "Two", "  Three"],
    ],
    [
      "a cycle of two nodes",
      () => {
        const one = node("d1", "One");
        const two = node("d2", "Two", [one]);
        one.children.push(two);
        return book([one, node("d3", "Three")]);
      },
      ["One", "  Two", "Three"],
    ],
    [
      "a repeated id, whose sub-documents stay",
      () => book([node("d1", "One"), node("d1", "Again", [node("d2", "Two")]), node("d3", "Three")]),
      ["One", "Two", "Three"],
    ],
    [
      "a node met twice",
      () => {
        const two = node("d2", "Two");
        return book([node("d1", "One", [two]), two, node("d3", "Three")]);
      },
      ["One", "  Two", "Three"],
    ],
    ["a skeleton that is null", () => null, ["Document 1", "Document 2", "Document 3"]],
    ["a skeleton that is a text", () => "broken", ["Document 1", "Document 2", "Document 3"]],
    ["documents that are not a list", () => book({ d1: node("d1", "One") }), ["Document 1", "Document 2", "Document 3"]],
    ["a tree that lost a document", () => book([node("d1", "One"), node("d3", "Three")]), ["One", "Three", "Document 3"]],
  ];

  it.each(cases)(
    "restores %s in bounded time, keeping every intact document",
    async (_, skeleton, expected) => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      const factory = new IDBFactory();
      const storage = new IndexedDbAutosaveStore(factory);
      await storage.saveBook(skeleton() as never);
      for (const [id, data] of Object.entries(ROWS)) await storage.saveDocument({ id, items: [{ type: "text", data }] });

      const s = new BookStore({ storage });
      await s.ready;
      expect(outline(s)).toEqual(expected);
      const rowsById = Object.fromEntries(flattenDocuments(s.book.value.documents).map((d) => [d.id, d.items.map((r) => r.data).join()]));
      expect(rowsById).toEqual({ d1: "one", d2: "two", d3: "three" });
      expect(s.modified.value).toBe(false);
      expect(warn.mock.calls.some(([text]) => String(text).startsWith("[autosave] "))).toBe(true);

      // The repaired tree is stored: the next start reads it whole, without repairs.
      await s.flush();
      warn.mockClear();
      const again = new BookStore({ storage: new IndexedDbAutosaveStore(factory) });
      await again.ready;
      expect(outline(again)).toEqual(expected);
      expect(warn).not.toHaveBeenCalled();
    },
    2000,
  );
});

describe("document tree", () => {
  function threeDocs() {
    const s = quiet();
    const a = s.activeDocId.value;
    const b = s.addDocument();
    const b1 = s.addDocument(undefined, b);
    return { s, a, b, b1 };
  }

  it("adds documents at the end, as a last child or after a sibling, named by the document count", () => {
    const { s, a, b } = threeDocs();
    expect(names(s)).toEqual(["Document 1", "Document 2", "Document 3"]);
    const d4 = s.addDocument();
    expect(s.book.value.documents.at(-1)!.id).toBe(d4);
    expect(names(s).at(-1)).toBe("Document 4");
    s.addDocument("After A", undefined, a);
    expect(s.book.value.documents.map((d) => d.name)).toEqual(["Document 1", "After A", "Document 2", "Document 4"]);
    const rev = s.revision.value;
    expect([s.addDocument("x", "nope"), s.addDocument("x", undefined, "nope")]).toEqual(["", ""]);
    expect(s.revision.value).toBe(rev);
    expect(s.activeDocId.value).toBe(a);
    expect(s.findNodeById(b)!.children.length).toBe(1);
  });

  it("deleting the only top-level document with its children leaves one new active document and deletes their records", async () => {
    const storage = new MemoryAutosaveStore();
    const deleteDocuments = vi.spyOn(storage, "deleteDocuments");
    const s = quiet(storage);
    const top = s.activeDocId.value;
    const c1 = s.addDocument("c1", top);
    const c2 = s.addDocument("c2", top);
    expect(s.deleteDocument(top)).toBe(true);
    expect(deleteDocuments).toHaveBeenCalledWith([top, c1, c2]);
    expect(names(s)).toEqual(["Document 1"]);
    expect(s.activeDocId.value).toBe(s.book.value.documents[0]!.id);
    expect(s.activeDocId.value).not.toBe(top);
    expect(s.deleteDocument("nope")).toBe(false);
  });

  it("after deleting the active document picks the next sibling, the previous one, then the parent", () => {
    const s = quiet();
    const p = s.activeDocId.value;
    const [x, y, z] = ["x", "y", "z"].map((n) => s.addDocument(n, p));
    const only = s.addDocument("only", z);
    s.setActiveDocument(x!);
    rowSelection.selectOne("r");
    const switches = s.viewSwitches.value;
    s.deleteDocument(x!);
    expect(s.activeDocId.value).toBe(y);
    expect([rowSelection.hasSelection.value, s.viewSwitches.value]).toEqual([false, switches + 1]);
    s.setActiveDocument(z!);
    s.deleteDocument(z!);
    expect(s.activeDocId.value).toBe(y);
    s.setActiveDocument(y!);
    s.deleteDocument(y!);
    expect(s.activeDocId.value).toBe(p);
    expect(s.findNodeById(only)).toBeUndefined();
  });

  it("moves up, down, indent and outdent, and tells which moves are possible", () => {
    const s = quiet();
    const a = s.activeDocId.value;
    const b = s.addDocument("B");
    const c = s.addDocument("C");
    const top = () => s.book.value.documents.map((d) => d.name);
    expect([s.canMoveDocument(a, "up"), s.canMoveDocument(a, "outdent"), s.canMoveDocument(c, "down"), s.canMoveDocument("x", "up")]).toEqual([false, false, false, false]);
    expect(s.moveDocument(a, "up")).toBe(false);
    expect(s.moveDocument(b, "indent")).toBe(true);
    expect(top()).toEqual(["Document 1", "C"]);
    expect(s.findNodeById(a)!.children.map((d) => d.name)).toEqual(["B"]);
    expect(s.moveDocument(b, "outdent")).toBe(true);
    expect(top()).toEqual(["Document 1", "B", "C"]);
    s.moveDocument(c, "up");
    s.moveDocument(a, "down");
    expect(top()).toEqual(["C", "Document 1", "B"]);
    expect(s.activeDocId.value).toBe(a);
  });

  it("renames, fills and sets archetypes; fill drops the document's history", () => {
    const s = quiet();
    const id = s.activeDocId.value;
    s.commitTrailingRow();
    const list = s.items;
    s.fillDocument(id, rows("p", "q"));
    expect(s.items).toBe(list);
    expect([s.items.length, s.canUndo.value]).toEqual([2, false]);
    const rev = s.revision.value;
    s.renameDocument(id, "Document 1");
    expect(s.revision.value).toBe(rev);
    s.renameDocument(id, "Renamed");
    s.setArchetype(id, "a1");
    expect(s.activeNode).toMatchObject({ name: "Renamed", archetypeId: "a1" });
    s.setArchetype(id, "");
    expect("archetypeId" in s.activeNode).toBe(false);
  });
});

describe("source images", () => {
  it("shares one asset between documents and releases it when the last one lets go", async () => {
    const storage = new MemoryAutosaveStore();
    const s = quiet(storage);
    const a = s.activeDocId.value;
    const b = s.addDocument();
    const id = await s.setSourceImage(a, png(1), info);
    expect(await s.setSourceImage(b, png(1), { ...info, mime: "image/jpeg" })).toBe(id);
    expect([s.assets.value.size, s.assets.value.get(id)!.mime]).toEqual([1, "image/png"]);
    s.removeSourceImage(a);
    expect(await storage.getAsset(id)).not.toBeNull();
    s.removeSourceImage(b);
    expect(s.assets.value.size).toBe(0);
    await Promise.resolve();
    expect(await storage.getAsset(id)).toBeNull();
    expect(await s.setSourceImage("nope", png(1), info)).toBe("");
  });

  it("adds many documents with images and archetypes as one change, storing each image once", async () => {
    const storage = new MemoryAutosaveStore();
    const s = quiet(storage);
    const revision = s.revision.value;
    const seen: number[] = [];
    const stop = s.book.subscribe(() => seen.push(s.revision.peek()));
    seen.length = 0;
    const ids = s.addDocuments([
      { name: "A", image: { bytes: png(1), info: { ...info, name: "A" } }, archetypeId: "plain-text" },
      { name: "B", image: { bytes: png(1), info } },
      { name: "C" },
    ]);
    stop();
    await s.flush();
    expect(seen).toEqual([revision + 1]);
    expect(names(s)).toEqual(["Document 1", "A", "B", "C"]);
    const nodes = ids.map((id) => s.findNodeById(id)!);
    const asset = assetContentId(png(1));
    expect(nodes.map((n) => [n.source?.assetId, n.source?.name, n.archetypeId])).toEqual([
      [asset, "A", "plain-text"],
      [asset, undefined, undefined],
      [undefined, undefined, undefined],
    ]);
    expect(nodes[0].source).toMatchObject({ mime: "image/png", width: 4, height: 3, rotation: 0 });
    expect([...s.assets.value.keys()]).toEqual([asset]);
    expect(await storage.getAsset(asset)).not.toBeNull();
    expect(s.addDocuments([])).toEqual([]);
    expect(s.revision.value).toBe(revision + 1);
  });

  it("an image stored ahead of its document that fails to write goes in the documents' write", async () => {
    const storage = new MemoryAutosaveStore();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(storage, "putAsset").mockRejectedValueOnce(new Error("busy"));
    const write = vi.spyOn(storage, "saveChanges");
    const s = quiet(storage);
    const failed = s.storeImageAhead(png(1), "image/png");
    const stored = s.storeImageAhead(png(2), "image/png");
    await Promise.all([failed.written, stored.written]);
    s.addDocuments([failed, stored].map((prepared, i) => ({ name: `D${i}`, image: { prepared, info } })));
    await s.flush();
    expect(write.mock.calls.map(([c]) => c.assets?.map((a) => a.id))).toEqual([[failed.id]]);
    expect([await storage.getAsset(failed.id), await storage.getAsset(stored.id)].map(Boolean)).toEqual([true, true]);
    expect(s.saveFailure.value).toBeNull();
  });

  it("replacing an image releases the old one; rotation wraps both ways", async () => {
    const s = quiet();
    const a = s.activeDocId.value;
    const first = await s.setSourceImage(a, png(1), info);
    const second = await s.setSourceImage(a, png(2), info);
    expect([...s.assets.value.keys()]).toEqual([second]);
    expect(first).not.toBe(second);
    s.rotateSourceImage(a, -90);
    expect(s.activeNode.source!.rotation).toBe(270);
    for (let i = 0; i < 5; i++) s.rotateSourceImage(a, 90);
    expect(s.activeNode.source!.rotation).toBe(0);
    expect(s.sourceImageUrl(s.activeNode)).toBe(s.assets.value.get(second)!.url);
  });
});

describe("saving to a file", () => {
  it("writes each used image once, and reading the bytes back gives the same book", async () => {
    const s = quiet();
    const a = s.activeDocId.value;
    const b = s.addDocument("B");
    const c = s.addDocument("C", b);
    s.fillDocument(a, [{ id: "x", type: "math", data: "1+1", comment: "" }]);
    const shared = await s.setSourceImage(a, png(1), info);
    await s.setSourceImage(c, png(1), info);
    const own = await s.setSourceImage(b, png(2), { ...info, mime: "image/webp" });
    s.updateMeta({ name: "Saved", translatorId: "de" });
    const read = readBookFile(await s.serializeForFile());
    expect(read.assets.map((x) => x.id)).toEqual([shared, own]);
    expect(flattenDocuments(read.book.documents).map((d) => [d.name, d.source?.assetId])).toEqual([
      ["Document 1", shared],
      ["B", own],
      ["C", shared],
    ]);
    expect([read.book.name, read.book.translatorId, read.book.documents[0]!.items[0]!.comment]).toEqual(["Saved", "de", ""]);
  });
});

describe("book fields", () => {
  it("updates meta and layout on copies of the book", () => {
    const s = quiet();
    const before = s.book.value;
    s.updateMeta({ author: "Bea" });
    s.updateLayout({ margins: [1, 2, 3, 4] });
    expect(s.book.value).not.toBe(before);
    expect([before.author, s.book.value.author, s.book.value.name]).toEqual(["", "Bea", "Untitled"]);
    expect(s.document.value.layout.margins).toEqual([1, 2, 3, 4]);
    expect(s.modified.value).toBe(true);
  });
});
