// The book's keys in local storage: the page layout a new book starts with, and
// the copy of a book that an older version kept there, read once at start.
import { normalizePageLayout } from "./layout";
import type { PageLayout } from "./model";

const LAYOUT_DEFAULTS_KEY = "braille-layout-defaults";
const LEGACY_AUTOSAVE_KEY = "braille-autosave";

function localStore(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** The layout of the user's last layout change; null when there is none or it does not parse. */
export function layoutDefaults(): PageLayout | null {
  const stored = localStore()?.getItem(LAYOUT_DEFAULTS_KEY);
  if (!stored) return null;
  try {
    return normalizePageLayout(JSON.parse(stored));
  } catch {
    return null;
  }
}

/** Fails when local storage refuses the write. */
export function saveLayoutDefaults(layout: PageLayout): void {
  localStore()?.setItem(LAYOUT_DEFAULTS_KEY, JSON.stringify(layout));
}

/** The legacy copy's text, removed from local storage as it is taken; null when there is none. */
export function takeLegacyCopy(): string | null {
  const legacy = localStore()?.getItem(LEGACY_AUTOSAVE_KEY);
  if (typeof legacy !== "string") return null;
  localStore()?.removeItem(LEGACY_AUTOSAVE_KEY);
  return legacy;
}
