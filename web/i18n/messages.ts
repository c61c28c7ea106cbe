// The message runtime: ICU messages by dotted id, English defaults at the call sites.
import { IntlMessageFormat } from "intl-messageformat";
import { catalogues } from "./catalogues";
import { catalogueRevision, loadCatalogue } from "./load";
import { localeSetting, SUPPORTED_LOCALES, type Locale } from "./locale";

export interface MessageDescriptor {
  id: string;
  defaultMessage: string;
}

export type MessageValues = Record<string, string | number | boolean | Date | null | undefined>;

const caches = new Map<Locale, Map<string, IntlMessageFormat>>(
  SUPPORTED_LOCALES.map((l) => [l, new Map<string, IntlMessageFormat>()]),
);
// The catalogue revision the caches were filled under.
let cachedRevision = catalogueRevision.peek();

function compile(locale: Locale, id: string, defaultMessage: string): IntlMessageFormat {
  const cache = caches.get(locale)!;
  const cached = cache.get(id);
  if (cached) return cached;
  loadCatalogue(locale);
  const table = catalogues[locale];
  const entry = Object.hasOwn(table, id) ? table[id] : undefined;
  const [text, useLocale] = entry !== undefined ? [entry, locale] : [defaultMessage, "en"];
  let compiled: IntlMessageFormat;
  try {
    compiled = new IntlMessageFormat(text, useLocale);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    console.error(`[i18n] invalid message "${id}" (${useLocale}): ${message}`);
    compiled = new IntlMessageFormat(defaultMessage, "en", undefined, { ignoreTag: true });
  }
  cache.set(id, compiled);
  return compiled;
}

export function formatMessage(id: string, defaultMessage: string, values?: MessageValues): string {
  const locale = localeSetting.locale.value;
  const revision = catalogueRevision.value;
  if (revision !== cachedRevision) {
    resetMessageCache();
    cachedRevision = revision;
  }
  const result = compile(locale, id, defaultMessage).format(values as never);
  if (Array.isArray(result)) return result.map((part) => String(part)).join("");
  return String(result);
}

export function defineMessage(id: string, defaultMessage: string): MessageDescriptor {
  return { id, defaultMessage };
}

export function formatDescriptor(descriptor: MessageDescriptor, values?: MessageValues): string {
  return formatMessage(descriptor.id, descriptor.defaultMessage, values);
}

export function formatNumber(value: number, options?: Intl.NumberFormatOptions): string {
  return new Intl.NumberFormat(localeSetting.locale.value, options).format(value);
}

export function defaultDocumentName(n: number): string {
  return formatMessage("document.defaultName", "Document {n}", { n });
}

/** Drops every compiled message (used when a catalogue entry is changed by hand). */
export function resetMessageCache(): void {
  for (const cache of caches.values()) cache.clear();
}
