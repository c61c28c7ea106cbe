// A printer's options before it prints, built from its dialog configuration.
import { useState } from "preact/hooks";
import type { PrinterDialogConfig, PrinterDialogField, PrinterOptionValues } from "../host";
import { formatMessage } from "../i18n";
import { ModalFrame, showModal } from "./modalDialog";

export interface PrinterOptionsDialogProps {
  config: PrinterDialogConfig;
  printerName: string;
  onConfirm(values: PrinterOptionValues): void;
  onCancel(): void;
}

// The fields hold what is typed; a number field's value is its text as a
// number, 0 when it is empty.
function initialTexts(fields: PrinterDialogField[]): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const f of fields) texts[f.name] = String(f.defaultValue ?? (f.type === "number" ? 1 : ""));
  return texts;
}

function fieldValues(fields: PrinterDialogField[], texts: Record<string, string>): PrinterOptionValues {
  const values: PrinterOptionValues = {};
  for (const f of fields) {
    const text = texts[f.name]!;
    values[f.name] = f.type === "number" ? (text === "" ? 0 : Number(text)) : text;
  }
  return values;
}

export function PrinterOptionsDialog({ config, printerName, onConfirm, onCancel }: PrinterOptionsDialogProps) {
  const [texts, setTexts] = useState(() => initialTexts(config.fields));
  const set = (name: string, text: string) => setTexts((t) => ({ ...t, [name]: text }));

  return (
    <ModalFrame
      title={config.title}
      subtitle={printerName}
      okLabel={formatMessage("ribbon.book.print", "Print")}
      initialFocus=".print-dialog__input, .print-dialog__select"
      onConfirm={() => onConfirm(fieldValues(config.fields, texts))}
      onCancel={onCancel}
    >
      {config.fields.map((f) => {
        const id = "pd-" + f.name;
        return (
          <div class="print-dialog__field" key={f.name}>
            <label class="print-dialog__label" for={id}>
              {f.label}
            </label>
            {f.type === "select" ? (
              <select
                id={id}
                class="print-dialog__select"
                value={texts[f.name]}
                onChange={(e) => set(f.name, e.currentTarget.value)}
              >
                {(f.options ?? []).map((o) => (
                  <option key={o.value} value={o.value}>
                    {o.label}
                  </option>
                ))}
              </select>
            ) : f.type === "number" ? (
              <input
                id={id}
                class="print-dialog__input"
                type="number"
                min={f.min}
                max={f.max}
                value={texts[f.name]}
                onInput={(e) => set(f.name, e.currentTarget.value)}
              />
            ) : (
              <input id={id} class="print-dialog__input" type="text" value={texts[f.name]} onInput={(e) => set(f.name, e.currentTarget.value)} />
            )}
          </div>
        );
      })}
    </ModalFrame>
  );
}

/** Asks for a printer's options; null when the user cancelled. */
export function askPrinterOptions(config: PrinterDialogConfig, printerName: string): Promise<PrinterOptionValues | null> {
  return showModal<PrinterOptionValues>((done) => (
    <PrinterOptionsDialog config={config} printerName={printerName} onConfirm={done} onCancel={() => done(null)} />
  ));
}
