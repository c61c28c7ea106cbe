import { describe, expect, it } from "vitest";
import { bookStore, startBookStore } from "./appBookStore";
import { MemoryAutosaveStore } from "./autosave";

describe("the app's book store", () => {
  it("is created when started; a reference taken before reaches it, a read before fails", () => {
    const early = bookStore;
    expect(() => early.book).toThrow("The book store is not started yet (reading book)");
    const store = startBookStore({ storage: new MemoryAutosaveStore(), restore: false });
    expect(bookStore).toBe(store);
    expect(early.book).toBe(store.book);
    early.updateMeta({ name: "Through the early reference" });
    expect(store.book.value.name).toBe("Through the early reference");
    expect(() => startBookStore()).toThrow("already started");
  });
});
