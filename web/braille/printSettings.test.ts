import { describe, expect, it } from "vitest";
import { ASCII_TABLE_KEY, FLIP_X_KEY, PrintSettings, printSettings, type SettingsStorage } from "./printSettings";

function memoryStorage(initial: Record<string, string> = {}): SettingsStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
  };
}

const broken: SettingsStorage = {
  getItem() {
    throw new Error("storage disabled");
  },
  setItem() {
    throw new Error("quota exceeded");
  },
};

describe("printSettings", () => {
  it.each([
    [{}, "cs", true],
    [{ [ASCII_TABLE_KEY]: "nabcc" }, "nabcc", true],
    [{ [ASCII_TABLE_KEY]: "braille" }, "cs", true],
    [{ [ASCII_TABLE_KEY]: '"nabcc"' }, "cs", true],
    [{ [FLIP_X_KEY]: "0" }, "cs", false],
    [{ [FLIP_X_KEY]: "1" }, "cs", true],
    [{ [FLIP_X_KEY]: "false" }, "cs", true],
    [{ [FLIP_X_KEY]: "" }, "cs", true],
  ])("starts from stored %j as table %s, flip %s", (stored, tableId, flipX) => {
    const settings = new PrintSettings(memoryStorage(stored));
    expect(settings.tableId.value).toBe(tableId);
    expect(settings.table.id).toBe(tableId);
    expect(settings.flipX.value).toBe(flipX);
  });

  it("stores changes as plain strings, turning an unknown table into cs", () => {
    const storage = memoryStorage();
    const settings = new PrintSettings(storage);
    settings.setTableId("nabcc");
    settings.setFlipX(false);
    expect(settings.table.id).toBe("nabcc");
    expect(Object.fromEntries(storage.data)).toEqual({ [ASCII_TABLE_KEY]: "nabcc", [FLIP_X_KEY]: "0" });
    settings.setTableId("nonsense");
    settings.setFlipX(true);
    expect(settings.tableId.value).toBe("cs");
    expect(Object.fromEntries(storage.data)).toEqual({ [ASCII_TABLE_KEY]: "cs", [FLIP_X_KEY]: "1" });
  });

  it("works with no storage or a failing one, keeping changes for the run", () => {
    for (const storage of [undefined, broken]) {
      const settings = new PrintSettings(storage);
      expect([settings.tableId.value, settings.flipX.value]).toEqual(["cs", true]);
      settings.setTableId("nabcc");
      settings.setFlipX(false);
      expect([settings.tableId.value, settings.flipX.value]).toEqual(["nabcc", false]);
    }
  });

  it("has a shared instance even where local storage is absent", () => {
    expect(printSettings.table.id).toBe("cs");
  });
});
