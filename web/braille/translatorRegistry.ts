import { defineMessage, formatDescriptor, type MessageDescriptor } from "../i18n";
import { Registry } from "./registry";
import type { Translator } from "./types";

/** The translators by id, in registration order. */
export class TranslatorRegistry extends Registry<Translator, never> {
  constructor() {
    super([], { missing: "Translator not found: " });
  }
}

export const translatorRegistry = new TranslatorRegistry();

// Message ids of the translators' names; each English default is the
// translator's displayName.
const TRANSLATOR_NAMES: Readonly<Record<string, MessageDescriptor>> = {
  cs: defineMessage("translator.cs", "Czech Braille"),
  en: defineMessage("translator.en", "English Braille"),
  fr: defineMessage("translator.fr", "French Braille"),
  de: defineMessage("translator.de", "German Braille"),
  it: defineMessage("translator.it", "Italian Braille"),
  es: defineMessage("translator.es", "Spanish Braille"),
  pt: defineMessage("translator.pt", "Portuguese Braille"),
  sk: defineMessage("translator.sk", "Slovak Braille"),
  fi: defineMessage("translator.fi", "Finnish Braille"),
  hu: defineMessage("translator.hu", "Hungarian Braille"),
  pl: defineMessage("translator.pl", "Polish Braille"),
  gr: defineMessage("translator.gr", "Greek Braille"),
  ru: defineMessage("translator.ru", "Russian Braille"),
  bu: defineMessage("translator.bu", "Bulgarian Braille"),
  uk: defineMessage("translator.uk", "Ukrainian Braille"),
};

/** The translator's localised name; its English name for one we do not know. */
export function translatorDisplayName(translator: Translator): string {
  const descriptor = Object.hasOwn(TRANSLATOR_NAMES, translator.id) ? TRANSLATOR_NAMES[translator.id] : undefined;
  return descriptor ? formatDescriptor(descriptor) : translator.displayName;
}
