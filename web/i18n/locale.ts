// The user-interface language setting and the language in force.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals";

export const SUPPORTED_LOCALES = ["en", "cs"] as const;
export type Locale = (typeof SUPPORTED_LOCALES)[number];
export type LocaleChoice = "auto" | Locale;
const DEFAULT_LOCALE: Locale = "en";
export const LOCALE_NAMES: Record<Locale, string> = { en: "English", cs: "Čeština" };

export const LOCALE_STORAGE_KEY = "braille-locale";

export function detectLocale(): Locale {
  if (typeof navigator === "undefined" || !navigator) return DEFAULT_LOCALE;
  const list =
    Array.isArray(navigator.languages) && navigator.languages.length > 0
      ? navigator.languages
      : [navigator.language];
  for (const entry of list) {
    if (typeof entry !== "string") continue;
    const lang = entry.toLowerCase().split("-")[0];
    if (lang === "cs" || lang === "sk") return "cs";
    if (lang === "en") return "en";
  }
  return DEFAULT_LOCALE;
}

function isChoice(value: unknown): value is LocaleChoice {
  return value === "auto" || value === "en" || value === "cs";
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function loadLocaleChoice(): LocaleChoice {
  try {
    const value = storage()?.getItem(LOCALE_STORAGE_KEY);
    return isChoice(value) ? value : "auto";
  } catch {
    return "auto";
  }
}

export class LocaleSetting {
  readonly setting: Signal<LocaleChoice>;
  readonly locale: ReadonlySignal<Locale>;

  constructor(initial: LocaleChoice = loadLocaleChoice()) {
    this.setting = signal(initial);
    this.locale = computed(() => {
      const s = this.setting.value;
      return s === "auto" ? detectLocale() : s;
    });
  }

  set(value: LocaleChoice): void {
    this.setting.value = value;
    try {
      const s = storage();
      if (!s) return;
      if (value === "auto") s.removeItem(LOCALE_STORAGE_KEY);
      else s.setItem(LOCALE_STORAGE_KEY, value);
    } catch {
      // the choice holds for this page only
    }
  }
}

export const localeSetting = new LocaleSetting();
