import { signal, type ReadonlySignal, type Signal } from "@preact/signals";
import { ASCII_BRAILLE_TABLES, asciiTableById, type AsciiBrailleTable } from "./asciiTables";

export const ASCII_TABLE_KEY = "braille-ascii-table";
export const FLIP_X_KEY = "braille-nc-flip-x";

/** The part of the web storage interface the settings use. */
export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function defaultStorage(): SettingsStorage | undefined {
  try {
    return (globalThis as { localStorage?: SettingsStorage }).localStorage;
  } catch {
    return undefined; // access itself can throw when storage is disabled
  }
}

function read(storage: SettingsStorage | undefined, key: string): string | null {
  try {
    return storage ? storage.getItem(key) : null;
  } catch {
    return null;
  }
}

function write(storage: SettingsStorage | undefined, key: string, value: string): void {
  try {
    storage?.setItem(key, value);
  } catch {
    // The new value stays in effect for this run.
  }
}

/** The chosen ASCII braille table and the mirroring of the emboss bundle's G-code. */
export class PrintSettings {
  private readonly tableIdSignal: Signal<string>;
  private readonly flipXSignal: Signal<boolean>;

  constructor(private readonly storage: SettingsStorage | undefined = defaultStorage()) {
    const stored = read(storage, ASCII_TABLE_KEY);
    this.tableIdSignal = signal(
      stored !== null && ASCII_BRAILLE_TABLES.some((t) => t.id === stored) ? stored : "cs",
    );
    this.flipXSignal = signal(read(storage, FLIP_X_KEY) !== "0");
  }

  get tableId(): ReadonlySignal<string> {
    return this.tableIdSignal;
  }

  get flipX(): ReadonlySignal<boolean> {
    return this.flipXSignal;
  }

  get table(): AsciiBrailleTable {
    return asciiTableById(this.tableIdSignal.value);
  }

  /** An id that names no table selects and stores "cs". */
  setTableId(id: string): void {
    const chosen = asciiTableById(id).id;
    this.tableIdSignal.value = chosen;
    write(this.storage, ASCII_TABLE_KEY, chosen);
  }

  setFlipX(value: boolean): void {
    this.flipXSignal.value = value;
    write(this.storage, FLIP_X_KEY, value ? "1" : "0");
  }
}

export const printSettings = new PrintSettings();
