// The one registry behind every list that other subsystems fill: row-type
// modules, translators, panels, archetypes, ribbon tabs and actions. Entries
// keep registration order, and a second registration of an id replaces the
// first in its place. Reading entries subscribes, so a view follows
// registrations made after it mounted.
import { batch, signal } from "@preact/signals";

interface RegistryOptions<T> {
  /** The entry's id; its `id` field unless given. */
  readonly idOf?: (entry: T) => string;
}

/**
 * How `get` answers an id nobody registered: with nothing (`Missing` is
 * undefined), or, for `Missing` never, by throwing the registry's own message.
 */
type Options<T, Missing> = [Missing] extends [never]
  ? [options: RegistryOptions<T> & { readonly missing: string }]
  : [options?: RegistryOptions<T> & { readonly missing?: undefined }];

export class Registry<T, Missing extends undefined = undefined> {
  private readonly byId = new Map<string, T>();
  private readonly entries = signal<readonly T[]>([]);
  private readonly listeners = new Set<() => void>();
  private readonly idOf: (entry: T) => string;
  private readonly missing: string | undefined;

  constructor(initial: readonly T[] = [], ...[options]: Options<T, Missing>) {
    this.idOf = options?.idOf ?? ((entry) => (entry as { id: string }).id);
    this.missing = options?.missing;
    for (const entry of initial) this.byId.set(this.idOf(entry), entry);
    this.entries.value = [...this.byId.values()];
  }

  /** Adds the entry, or replaces the one of its id in its place. Returns its removal. */
  register(entry: T): () => void {
    // A Map keeps the place of a key's first insertion when it is set again.
    this.byId.set(this.idOf(entry), entry);
    this.changed();
    return () => {
      const id = this.idOf(entry);
      if (this.byId.get(id) !== entry) return;
      this.byId.delete(id);
      this.changed();
    };
  }

  has(id: string): boolean {
    void this.entries.value;
    return this.byId.has(id);
  }

  /** The entry of this id; for an unknown id the registry's error, or undefined where it has none. */
  get(id: string): T | Missing {
    void this.entries.value;
    const entry = this.byId.get(id);
    if (entry !== undefined) return entry;
    if (this.missing === undefined) return undefined as Missing;
    throw new Error(this.missing + id);
  }

  /** The entries in registration order. */
  list(): readonly T[] {
    return this.entries.value;
  }

  /** The entries, without subscribing. */
  peekList(): readonly T[] {
    return this.entries.peek();
  }

  /** Calls the listener after every change; returns its removal. */
  onChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private changed(): void {
    // Listeners and the views that read the entries see the change together.
    batch(() => {
      this.entries.value = [...this.byId.values()];
      for (const listener of [...this.listeners]) listener();
    });
  }
}
