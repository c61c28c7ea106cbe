// Recognition by the Tesseract program on the user's machine, through the
// native commands. The image goes to the app's private temporary folder; the
// native command deletes it after the run, whatever the outcome.
import { DEFAULT_TESSERACT_PATH, loadFramework, loadJsonSetting, mapHostError, saveJsonSetting, withHostErrors } from "../host";
import type { ImageBytes, OcrEngine, OcrResult } from "../host";
import { formatMessage } from "../i18n";

const TESSERACT_SETTINGS_KEY = "braille-ocr-tesseract";

let lastStamp = 0;

/**
 * Milliseconds since the epoch, but never the same twice in this page: two
 * recognitions started in one millisecond must not write the same file.
 */
function uniqueStamp(): number {
  lastStamp = Math.max(Date.now(), lastStamp + 1);
  return lastStamp;
}

/** "braille_ocr_<ms>.jpg" for a JPEG, ".png" for anything else (Tesseract reads the content). */
function ocrImageName(mime: string): string {
  return `braille_ocr_${uniqueStamp()}.${mime === "image/jpeg" ? "jpg" : "png"}`;
}

export class TesseractEngine implements OcrEngine {
  readonly id = "tesseract";

  get name(): string {
    return formatMessage("host.tesseract", "Tesseract (local)");
  }

  /** Read anew on every use, so a change in Settings holds at once. */
  get exePath(): string {
    return loadJsonSetting(TESSERACT_SETTINGS_KEY, { exePath: DEFAULT_TESSERACT_PATH }).exePath;
  }

  getExecutablePath(): string {
    return this.exePath;
  }

  setExecutablePath(path: string): void {
    saveJsonSetting(TESSERACT_SETTINGS_KEY, { exePath: path.trim() || DEFAULT_TESSERACT_PATH });
  }

  /**
   * The host starts Tesseract by its name or the program the user chose in its
   * own dialog, which it remembers; any other path it refuses. The path is kept
   * exactly as the host answered it, so the host knows it again.
   */
  async chooseExecutablePath(): Promise<string | null> {
    const chosen = await withHostErrors(async () => {
      const { invoke } = await loadFramework();
      return invoke<unknown>("plugin:ocr|choose_tesseract", {
        title: formatMessage("ocr.chooseProgram.title", "Choose the Tesseract program"),
        acceptLabel: formatMessage("ocr.chooseProgram.accept", "Choose"),
        cancelLabel: formatMessage("common.cancel", "Cancel"),
      });
    });
    if (typeof chosen !== "string" || chosen === "") return null;
    saveJsonSetting(TESSERACT_SETTINGS_KEY, { exePath: chosen });
    return chosen;
  }

  /** Whether the program path names an existing file; the program is not run. */
  async isAvailable(): Promise<boolean> {
    const { invoke } = await loadFramework();
    return (await invoke<unknown>("tesseract_available", { exePath: this.exePath })) === true;
  }

  async recognize(image: ImageBytes, options: { lang: string }): Promise<OcrResult> {
    const { invoke, fs, path } = await loadFramework();
    const imagePath = await path.join(await path.tempDir(), ocrImageName(image.mime));
    try {
      await fs.writeFile(imagePath, image.bytes);
    } catch (failure) {
      // The file set's bare text would reach the alert without a message.
      const detail = mapHostError(failure).message;
      throw new Error(formatMessage("ocr.writeFailed", "Could not write the image for recognition: {detail}", { detail }));
    }
    const answer = await withHostErrors(() =>
      invoke<unknown>("ocr_tesseract", { exePath: this.exePath, imagePath, lang: options.lang }),
    );
    const text = (answer as { text?: unknown } | null)?.text;
    if (typeof text !== "string") throw new Error(formatMessage("ocr.noTextAnswer", "Tesseract answered without a text"));
    return { text };
  }
}
