import { IDBFactory } from "fake-indexeddb";
import { bench, describe } from "vitest";
import { generatedBook } from "./benchBooks.testing";
import { IndexedDbAutosaveStore } from "./autosave";
import { BookStore } from "./bookStore";

// One flush after a one-row change: only the changed document is written, so the time
// follows the size of that document, not the number of unchanged ones.
async function storeWith(rows: number, rowsPerDocument: number): Promise<BookStore> {
  const store = new BookStore({ storage: new IndexedDbAutosaveStore(new IDBFactory()), restore: false });
  await store.loadBook(generatedBook(rows, rowsPerDocument));
  return store;
}

for (const [rows, perDoc] of [
  [1_000, 100],
  [10_000, 100],
  [50_000, 100],
  [1_000, 1_000],
  [10_000, 10_000],
  [50_000, 50_000],
] as const) {
  describe(`flush after a one-row change: ${rows} rows, ${perDoc} per document (${rows / perDoc} documents)`, () => {
    let store: BookStore;
    let n = 0;
    bench(
      "flush",
      async () => {
        store.setRowData(store.items[0]!.id, `changed ${n++}`);
        await store.flush();
      },
      {
        setup: async () => {
          store ??= await storeWith(rows, perDoc);
        },
        time: 1000,
      },
    );
  });
}
