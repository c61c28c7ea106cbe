// Building a locale's table when it is first needed, and the entries that other
// layers compute from it (a control description ends in the control's dots,
// which the braille layer owns). The Czech table ships in the bundle but is
// only built when Czech is used, so the first Czech frame needs no wait and an
// English start does not pay for it.
import { signal } from "@preact/signals";
import { catalogues, type Catalogue } from "./catalogues";
import { czechCatalogue } from "./cs";
import type { Locale } from "./locale";

const BUILDERS: Partial<Record<Locale, () => Catalogue>> = { cs: czechCatalogue };

/** Entries added to a locale's table once it is built, computed from the table as written. */
export interface CatalogueSupplement {
  id: string;
  entries(locale: Locale, table: Readonly<Catalogue>): Catalogue;
}

const tables = new Map<Locale, Catalogue>();
const supplements = new Map<string, CatalogueSupplement>();

/** Changes whenever a built table changes; compiled messages older than it are stale. */
export const catalogueRevision = signal(0);

function fill(locale: Locale): void {
  const table = tables.get(locale)!;
  const target = catalogues[locale];
  Object.assign(target, table);
  for (const supplement of supplements.values()) Object.assign(target, supplement.entries(locale, table));
}

/** Builds the locale's table unless it is there or the locale has none. */
export function loadCatalogue(locale: Locale): void {
  const build = BUILDERS[locale];
  if (!build || tables.has(locale)) return;
  tables.set(locale, build());
  // Nothing of this locale has been compiled yet, so no cached message is stale.
  fill(locale);
}

export function registerCatalogueSupplement(supplement: CatalogueSupplement): () => void {
  supplements.set(supplement.id, supplement);
  if (tables.size > 0) {
    for (const locale of tables.keys()) fill(locale);
    catalogueRevision.value++;
  }
  return () => {
    if (supplements.get(supplement.id) !== supplement) return;
    supplements.delete(supplement.id);
    if (tables.size === 0) return;
    for (const [locale, table] of tables) {
      for (const id of Object.keys(supplement.entries(locale, table))) {
        if (Object.hasOwn(table, id)) catalogues[locale][id] = table[id]!;
        else delete catalogues[locale][id];
      }
      fill(locale);
    }
    catalogueRevision.value++;
  };
}
