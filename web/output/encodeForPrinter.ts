// The bytes an embosser receives: the job's BRF text, optionally recoded for
// one embosser model, in the table's code page.
import { applyEmbosserCoding, asciiTableById, encodeAsciiBraille, parseEmbosserCoding } from "../braille";
import type { PrintJob } from "../host";
import { formatMessage } from "../i18n";

const DECIMAL_ITEM = /^\s*\d+\s*$/;

// An item of two or more units must be a decimal character code; anything else
// would reach the embosser as NUL bytes, so the coding is refused instead.
function unreadableItem(items: readonly string[]): { position: number; item: string } | null {
  for (let i = 0; i < items.length; i++) {
    const item = items[i]!;
    if (item.length <= 1) continue;
    if (!DECIMAL_ITEM.test(item) || Number(item) > 0x10ffff) return { position: i + 1, item };
  }
  return null;
}

/** Fails with a message for the developer console when the coding is unusable. */
export function encodeForPrinter(job: Pick<PrintJob, "brfContent" | "tableId">, coding: string): Uint8Array {
  const table = asciiTableById(job.tableId);
  let text = job.brfContent;
  const trimmed = coding.trim();
  if (trimmed !== "") {
    const items = parseEmbosserCoding(trimmed);
    if (!items) {
      throw new Error(formatMessage("host.print.codingInvalid", "Embosser coding must have 64 comma-separated items"));
    }
    const bad = unreadableItem(trimmed.split(","));
    if (bad) {
      throw new Error(
        formatMessage(
          "host.print.codingItemInvalid",
          "Embosser coding item {position} (\u201c{item}\u201d) is neither one character nor a decimal character code",
          bad,
        ),
      );
    }
    text = applyEmbosserCoding(text, table, items);
  }
  return encodeAsciiBraille(text, table);
}
