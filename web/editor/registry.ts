// A list that other subsystems add entries to (ribbon tabs, actions, the import
// dialog's entry points). It is a signal, so a view that renders it follows
// registrations made after it mounted.
import { signal } from "@preact/signals";

export class Registry<T extends { readonly id: string }> {
  private readonly entries;

  constructor(initial: readonly T[] = []) {
    this.entries = signal<readonly T[]>(initial);
  }

  /** Adds the entry; an entry with the same id is replaced in its place. Returns the removal. */
  register(entry: T): () => void {
    const current = this.entries.peek();
    const at = current.findIndex((e) => e.id === entry.id);
    this.entries.value = at < 0 ? [...current, entry] : current.map((e, i) => (i === at ? entry : e));
    return () => {
      if (this.entries.peek().includes(entry)) this.entries.value = this.entries.peek().filter((e) => e !== entry);
    };
  }

  has(id: string): boolean {
    return this.entries.peek().some((e) => e.id === id);
  }

  /** The entry with this id; reading it subscribes to the registry. */
  get(id: string): T | undefined {
    return this.entries.value.find((e) => e.id === id);
  }

  /** The entries in registration order; reading them subscribes to the registry. */
  list(): readonly T[] {
    return this.entries.value;
  }

  /** The entries without subscribing. */
  peekList(): readonly T[] {
    return this.entries.peek();
  }
}
