// What the shell needs of the book store; main binds the real one at start-up.
import type { ReadonlySignal } from "@preact/signals";
import type { Book } from "../book";

export interface ShellBookStore {
  readonly book: ReadonlySignal<Book>;
  readonly modified: ReadonlySignal<boolean>;
  /** Writes pending autosave work now; never fails. */
  flush(): Promise<unknown>;
}

let bound: ShellBookStore | null = null;

export function bindShellBookStore(store: ShellBookStore): void {
  bound = store;
}

export function shellBookStore(): ShellBookStore {
  if (!bound) throw new Error("No book store bound to the shell");
  return bound;
}
