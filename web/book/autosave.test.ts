import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it, vi } from "vitest";
import { IndexedDbAutosaveStore, MemoryAutosaveStore, type AutosaveStore, type StoredBook } from "./autosave";
import { defaultPageLayout } from "./model";

const storedBook = (name = "B"): StoredBook => ({
  format: "Quillet",
  version: "1.0",
  name,
  author: "",
  layout: defaultPageLayout(),
  documents: [{ id: "d1", name: "Document 1", children: [] }],
  activeDocId: "d1",
});

const blob = () => new Blob([new Uint8Array([1, 2, 3])], { type: "image/png" });

function openRaw(factory: IDBFactory, version: number, upgrade: (db: IDBDatabase) => void): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const req = factory.open("quillet", version);
    req.onupgradeneeded = () => upgrade(req.result);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

const kinds: [string, () => AutosaveStore][] = [
  ["IndexedDB", () => new IndexedDbAutosaveStore(new IDBFactory())],
  ["memory", () => new MemoryAutosaveStore()],
];

describe.each(kinds)("%s autosave store", (_, make) => {
  it("starts empty and reads null for book, conversation, pending file, documents and assets", async () => {
    const s = make();
    expect(await Promise.all([s.loadBook(), s.loadConversation(), s.loadPendingFile(), s.loadDocument("x"), s.getAsset("x")])).toEqual([
      null,
      null,
      null,
      null,
      null,
    ]);
  });

  it("saves and loads every kind of record; clear keeps the pending file", async () => {
    const s = make();
    await s.saveBook(storedBook());
    await s.saveDocument({ id: "d1", items: [{ type: "text", data: "a", comment: "" }] });
    await s.saveDocument({ id: "d2", items: [] });
    await s.putAsset({ id: "a1", mime: "image/png", blob: blob() });
    await s.saveConversation({ version: 1, messages: ["hi"] });
    await s.savePendingFile(new Uint8Array([9, 8]));
    expect(await s.loadBook()).toEqual(storedBook());
    expect(await s.loadDocument("d1")).toEqual({ id: "d1", items: [{ type: "text", data: "a", comment: "" }] });
    const asset = await s.getAsset("a1");
    expect([asset?.mime, asset?.blob.size]).toEqual(["image/png", 3]);
    expect(await s.loadConversation()).toEqual({ version: 1, messages: ["hi"] });

    await s.deleteDocuments([]);
    await s.deleteDocuments(["d2", "nope"]);
    expect([await s.loadDocument("d1"), await s.loadDocument("d2")].map(Boolean)).toEqual([true, false]);
    expect(await s.loadDocumentIds()).toEqual(["d1"]);
    await s.deleteAsset("a1");
    expect(await s.getAsset("a1")).toBeNull();
    await s.saveConversation(null);
    expect(await s.loadConversation()).toBeNull();

    await s.saveConversation({ version: 1, messages: [] });
    await s.clear();
    expect(await Promise.all([s.loadBook(), s.loadDocument("d1"), s.loadConversation(), s.loadDocumentIds()])).toEqual([null, null, null, []]);
    expect([...(await s.loadPendingFile())!]).toEqual([9, 8]);
    await s.savePendingFile(null);
    expect(await s.loadPendingFile()).toBeNull();
  });

  it("replaces everything with a snapshot, dropping old documents, assets and the conversation", async () => {
    const s = make();
    await s.saveDocument({ id: "old", items: [] });
    await s.putAsset({ id: "oldA", mime: "image/png", blob: blob() });
    await s.saveConversation({ version: 1, messages: [] });
    await s.replaceAll({ book: storedBook("New"), documents: [{ id: "d1", items: [] }], assets: [{ id: "a", mime: "image/png", blob: blob() }] });
    expect((await s.loadBook())?.name).toBe("New");
    expect(await Promise.all([s.loadDocument("old"), s.getAsset("oldA"), s.loadConversation()])).toEqual([null, null, null]);
    expect(await s.loadDocument("d1")).toEqual({ id: "d1", items: [] });
    expect(await s.getAsset("a")).not.toBeNull();
  });

  it("writes changes together; the waiting import pages outlive clear and a snapshot, like the pending file", async () => {
    const s = make();
    await s.saveDocument({ id: "gone", items: [] });
    await s.saveChanges({
      book: storedBook("Together"),
      documents: [{ id: "d1", items: [{ type: "text", data: "a" }] }],
      deletedDocuments: ["gone"],
      assets: [{ id: "a1", mime: "image/png", blob: blob() }],
      waitingPages: { record: { version: 1, pages: ["p"] } },
    });
    expect([(await s.loadBook())?.name, await s.loadDocumentIds(), await s.loadAssetIds()]).toEqual(["Together", ["d1"], ["a1"]]);
    await s.clear();
    await s.replaceAll({ book: storedBook(), documents: [], assets: [] });
    expect(await s.loadWaitingPages()).toEqual({ version: 1, pages: ["p"] });
    await s.saveChanges({ waitingPages: { record: null } });
    expect(await s.loadWaitingPages()).toBeNull();
  });
});

describe("IndexedDB autosave store", () => {
  it("adds missing stores to an older database and keeps the records of the stores it has", async () => {
    const factory = new IDBFactory();
    const old = await openRaw(factory, 2, (db) => {
      db.createObjectStore("book");
      db.createObjectStore("documents", { keyPath: "id" });
    });
    await new Promise<void>((resolve) => {
      const tx = old.transaction(["book", "documents"], "readwrite");
      tx.objectStore("book").put(storedBook("Kept"), "current");
      tx.objectStore("documents").put({ id: "d1", items: [{ type: "text", data: "kept" }] });
      tx.oncomplete = () => resolve();
    });
    old.close();
    const s = new IndexedDbAutosaveStore(factory);
    expect((await s.loadBook())?.name).toBe("Kept");
    expect((await s.loadDocument("d1"))?.items[0]?.data).toBe("kept");
    await s.putAsset({ id: "a", mime: "image/png", blob: blob() });
    await s.savePendingFile(new Uint8Array([1]));
    await s.saveConversation({ version: 1, messages: [] });
    expect(await s.getAsset("a")).not.toBeNull();
  });

  it("a failed write of changes writes none of them", async () => {
    const s = new IndexedDbAutosaveStore(new IDBFactory());
    await s.saveBook(storedBook("Before"));
    const uncloneable = { id: "bad", items: [{ type: "text", data: "x", comment: (() => "") as unknown as string }] };
    const changes = {
      book: storedBook("After"),
      documents: [{ id: "d2", items: [] }, uncloneable],
      assets: [{ id: "a", mime: "image/png", blob: blob() }],
      waitingPages: { record: null },
    };
    await s.saveWaitingPages({ version: 1, pages: [] });
    await expect(s.saveChanges(changes)).rejects.toMatchObject({ name: "DataCloneError" });
    expect([(await s.loadBook())?.name, await s.loadDocumentIds(), await s.loadAssetIds()]).toEqual(["Before", [], []]);
    expect(await s.loadWaitingPages()).toEqual({ version: 1, pages: [] });
  });

  it("a failed snapshot write leaves every earlier record in place", async () => {
    const s = new IndexedDbAutosaveStore(new IDBFactory());
    await s.saveBook(storedBook("Before"));
    await s.saveDocument({ id: "d1", items: [{ type: "text", data: "keep" }] });
    const uncloneable = { id: "bad", items: [{ type: "text", data: "x", comment: (() => "") as unknown as string }] };
    await expect(s.replaceAll({ book: storedBook("After"), documents: [{ id: "d2", items: [] }, uncloneable], assets: [] })).rejects.toMatchObject({
      name: "DataCloneError",
    });
    expect((await s.loadBook())?.name).toBe("Before");
    expect((await s.loadDocument("d1"))?.items[0]?.data).toBe("keep");
    expect(await s.loadDocument("d2")).toBeNull();
  });

  it("lets a newer version in by closing; an open that fails is tried again by the next operation", async () => {
    const factory = new IDBFactory();
    const s = new IndexedDbAutosaveStore(factory);
    await s.saveBook(storedBook());
    const other = await openRaw(factory, 4, () => {});
    other.close();
    // The store asks for version 3 again, which is now lower: the open fails, as unavailable.
    const open = vi.spyOn(factory, "open");
    await expect(s.loadBook()).rejects.toMatchObject({ name: "AutosaveUnavailableError", reason: { name: "VersionError" } });
    await expect(s.saveBook(storedBook())).rejects.toMatchObject({ name: "AutosaveUnavailableError" });
    expect(open).toHaveBeenCalledTimes(2);
  });

  it("warns when its upgrade is blocked by another connection", async () => {
    const factory = new IDBFactory();
    const holder = await openRaw(factory, 1, () => {});
    holder.onversionchange = () => {}; // an old tab that does not let go
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = new IndexedDbAutosaveStore(factory);
    const loading = s.loadBook();
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith("[autosave] database upgrade is blocked by another open tab"));
    holder.close();
    expect(await loading).toBeNull();
    warn.mockRestore();
  });
});

describe("memory autosave store", () => {
  it("copies records, so later changes of the caller's objects do not reach it", async () => {
    const s = new MemoryAutosaveStore();
    const book = storedBook("One");
    await s.saveBook(book);
    book.name = "Changed";
    book.documents.push({ id: "d2", name: "x", children: [] });
    const loaded = (await s.loadBook())!;
    expect([loaded.name, loaded.documents.length]).toEqual(["One", 1]);
    loaded.name = "Again";
    expect((await s.loadBook())!.name).toBe("One");
  });
});
