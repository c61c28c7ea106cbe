// The OCR engines the host offers, the one the user chose and the language
// handed to every recognition; the choice is stored on the device.
import { computed, signal, type ReadonlySignal } from "@preact/signals";
import { loadJsonSetting, saveJsonSetting, type OcrEngine } from "../host";

const OCR_SETTINGS_KEY = "braille-ocr";
const DEFAULT_OCR_ENGINE_ID = "tesseract";
const DEFAULT_OCR_LANG = "ces";

interface OcrSettings {
  engineId: string;
  lang: string;
}

/** The stored choice; each field that is not a text, and any unreadable value, gives its default. */
function loadOcrSettings(): OcrSettings {
  return loadJsonSetting<OcrSettings>(OCR_SETTINGS_KEY, { engineId: DEFAULT_OCR_ENGINE_ID, lang: DEFAULT_OCR_LANG });
}

/** An engine whose availability test fails counts as unavailable. */
async function isUsable(engine: OcrEngine): Promise<boolean> {
  try {
    return (await engine.isAvailable()) === true;
  } catch (failure) {
    console.warn(`OCR engine ${engine.id} could not tell whether it is available`, failure);
    return false;
  }
}

export class OcrManager {
  readonly engines = signal<readonly OcrEngine[]>([]);
  readonly engineId = signal(DEFAULT_OCR_ENGINE_ID);
  readonly lang = signal(DEFAULT_OCR_LANG);
  /** The chosen engine, else the first of the list, else null. */
  readonly current: ReadonlySignal<OcrEngine | null> = computed(
    () => this.engines.value.find((e) => e.id === this.engineId.value) ?? this.engines.value[0] ?? null,
  );

  constructor() {
    const stored = loadOcrSettings();
    this.engineId.value = stored.engineId;
    this.lang.value = stored.lang;
  }

  get engine(): OcrEngine | null {
    return this.current.value;
  }

  /** A chosen engine the list lacks gives way to the first one, for this run only (not stored). */
  setEngines(engines: readonly OcrEngine[]): void {
    this.engines.value = [...engines];
    if (engines.length > 0 && !engines.some((e) => e.id === this.engineId.peek())) this.engineId.value = engines[0].id;
  }

  setEngine(engineId: string): void {
    this.engineId.value = engineId;
    this.persist();
  }

  setLang(lang: string): void {
    this.lang.value = lang.trim() || DEFAULT_OCR_LANG;
    this.persist();
  }

  /** The engine to use now: the chosen one when available, else the first available in list order. */
  async resolveEngine(): Promise<OcrEngine | null> {
    const chosen = this.current.peek();
    if (chosen && (await isUsable(chosen))) return chosen;
    for (const engine of this.engines.peek()) {
      if (engine !== chosen && (await isUsable(engine))) return engine;
    }
    return null;
  }

  persist(): void {
    saveJsonSetting(OCR_SETTINGS_KEY, { engineId: this.engineId.peek(), lang: this.lang.peek() });
  }
}

export const ocrManager = new OcrManager();
