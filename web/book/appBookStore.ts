// The application's one book store. The shell creates it when the app starts,
// so that importing this folder opens no storage and restores nothing.
import { BookStore, type BookStoreOptions } from "./bookStore";

const notStarted = new Proxy({} as BookStore, {
  get(_target, key) {
    throw new Error(`The book store is not started yet (reading ${String(key)}): the app starts it with startBookStore`);
  },
});

/** The open book of the running app; a live binding that `startBookStore` fills. */
export let bookStore: BookStore = notStarted;

/** Creates the app's book store, which starts restoring the last book unless told not to. */
export function startBookStore(options?: BookStoreOptions): BookStore {
  if (bookStore !== notStarted) throw new Error("The book store is already started");
  bookStore = new BookStore(options);
  return bookStore;
}
