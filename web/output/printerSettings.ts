// What the two printers share: their remembered dialog values and the road of
// a print command to the native side.
import { loadFramework, loadJsonSetting, saveJsonSetting, withHostErrors, type PrinterDialogField, type PrinterOptionValues } from "../host";
import { formatMessage } from "../i18n";

/** A printer's remembered texts, read once and stored again at every print. */
export class StoredPrinterSettings<T extends Record<string, string>> {
  private values: T;

  constructor(
    private readonly key: string,
    defaults: T,
  ) {
    // Fields of the wrong type fall back to their defaults one by one.
    this.values = loadJsonSetting(key, defaults);
  }

  get current(): Readonly<T> {
    return this.values;
  }

  /** Takes the dialog's values of the known fields as texts and stores the result. */
  update(options: PrinterOptionValues): Readonly<T> {
    const next: Record<string, string> = { ...this.values };
    for (const name of Object.keys(next)) {
      const value = Object.hasOwn(options, name) ? options[name] : undefined;
      if (value !== undefined && value !== null) next[name] = String(value);
    }
    this.values = next as T;
    saveJsonSetting(this.key, this.values);
    return this.values;
  }
}

/** Invokes a print command; a native failure text becomes a localised error. */
export function runPrintCommand(command: string, args: Record<string, unknown>): Promise<void> {
  return withHostErrors(async () => {
    const { invoke } = await loadFramework();
    await invoke(command, args);
  });
}

/** The optional embosser coding, the last field of both printers' dialogs. */
export function codingField(coding: string): PrinterDialogField {
  return {
    name: "coding",
    label: formatMessage("host.print.coding", "Embosser coding (64 items, optional)"),
    type: "text",
    defaultValue: coding,
  };
}
