// The application's one book store. The shell creates it when the app starts,
// so that importing this folder opens no storage and restores nothing.
import { BookStore, type BookStoreOptions } from "./bookStore";

let started: BookStore | null = null;

// Stands for the store until it is started: a reference taken at import time
// (a session object built when its module loads) reaches the started store;
// reading it before the start is a mistake and says so.
const beforeStart = new Proxy({} as BookStore, {
  get(_target, key) {
    if (!started) throw new Error(`The book store is not started yet (reading ${String(key)}): the app starts it with startBookStore`);
    return Reflect.get(started, key, started);
  },
});

/** The open book of the running app; `startBookStore` fills it. */
export let bookStore: BookStore = beforeStart;

/** Creates the app's book store, which starts restoring the last book unless told not to. */
export function startBookStore(options?: BookStoreOptions): BookStore {
  if (started) throw new Error("The book store is already started");
  started = new BookStore(options);
  bookStore = started;
  return started;
}
