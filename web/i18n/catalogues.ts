// Message catalogues by locale: message id → ICU message text.
// English lives only at the call sites; the Czech table is filled in by its own module.
export type Catalogue = Record<string, string>;

export const catalogues: Record<"en" | "cs", Catalogue> = {
  en: {},
  cs: {},
};
