// Small JSON settings objects in local storage, read over their defaults.

function storage(): Storage | null {
  try {
    return typeof localStorage !== "undefined" ? localStorage : null;
  } catch {
    return null;
  }
}

/**
 * A new object: the defaults, with each default key replaced by the stored
 * value of that key when the stored value is a text. Never fails.
 */
export function loadJsonSetting<T extends object>(key: string, defaults: T): T {
  const result = { ...defaults };
  try {
    const text = storage()?.getItem(key);
    if (!text) return result;
    const stored: unknown = JSON.parse(text);
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return { ...defaults };
    for (const name of Object.keys(defaults)) {
      const value = (stored as Record<string, unknown>)[name];
      if (Object.hasOwn(stored, name) && typeof value === "string") (result as Record<string, unknown>)[name] = value;
    }
    return result;
  } catch {
    return { ...defaults };
  }
}

/** Stores the value's JSON text; a full or missing storage is ignored. */
export function saveJsonSetting(key: string, value: unknown): void {
  try {
    storage()?.setItem(key, JSON.stringify(value));
  } catch {
    // The setting holds for this run only.
  }
}
