// Message catalogues by locale: message id → ICU message text.
// English lives only at the call sites; the Czech table is built when Czech is
// first needed (see load.ts).
import type { Locale } from "./locale";

export type Catalogue = Record<string, string>;

export const catalogues: Record<Locale, Catalogue> = {
  en: {},
  cs: {},
};
