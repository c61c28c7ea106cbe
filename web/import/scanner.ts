// One paper page through the host's scanner command; the scanned file is read
// and then removed from the temporary folder.
import { loadFramework, mapHostError, withHostErrors, type ImageBytes, type Scanner, type ScanResult } from "../host";
import { formatMessage } from "../i18n";

function isScanResult(value: unknown): value is ScanResult {
  const v = value as Partial<ScanResult> | null;
  return typeof v === "object" && v !== null && typeof v.path === "string" && typeof v.mime === "string";
}

export class HostScanner implements Scanner {
  get name(): string {
    return formatMessage("host.scanner", "Scanner (SANE)");
  }

  /** The import dialog offers scanning whenever the host has a scanner. */
  async isAvailable(): Promise<boolean> {
    return true;
  }

  /** The page, or null when the user cancelled. */
  async scan(): Promise<ImageBytes | null> {
    const { invoke, fs } = await loadFramework();
    const answer = await withHostErrors(() => invoke<unknown>("scan_image"));
    if (answer === null) return null;
    if (!isScanResult(answer)) throw new Error(formatMessage("host.error.scanNoFile", "The scanner returned no file"));
    try {
      return { bytes: await fs.readFile(answer.path), mime: answer.mime };
    } catch (failure) {
      // The file set's bare text would reach the alert without a message.
      const detail = mapHostError(failure).message;
      throw new Error(formatMessage("scanner.readFailed", "Could not read the scanned page: {detail}", { detail }));
    } finally {
      // Not awaited, and a failed removal is ignored: the page is in hand.
      invoke("remove_temp_file", { path: answer.path }).catch(() => {});
    }
  }
}
