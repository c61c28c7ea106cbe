import { afterEach, describe, expect, it } from "vitest";
import { CS_PARTS } from "./cs";
import { catalogues } from "./catalogues";
import { loadCatalogue, registerCatalogueSupplement } from "./load";
import { localeSetting } from "./locale";
import { defaultDocumentName, formatMessage } from "./messages";

afterEach(() => localeSetting.set("auto"));

describe("the Czech table", () => {
  it("is not built while the interface speaks English", () => {
    localeSetting.set("en");
    expect(formatMessage("document.defaultName", "Document {n}", { n: 1 })).toBe("Document 1");
    expect(Object.keys(catalogues.cs)).toEqual([]);
  });

  it("is built on the first Czech message", () => {
    localeSetting.set("cs");
    expect(defaultDocumentName(3)).toBe("Dokument 3");
    expect(Object.keys(catalogues.cs).length).toBeGreaterThan(1000);
  });

  it("writes no id in two of its parts", () => {
    const seen = new Map<string, string>();
    const twice: string[] = [];
    for (const [part, build] of Object.entries(CS_PARTS)) {
      for (const id of Object.keys(build())) {
        if (seen.has(id)) twice.push(`${id}: ${seen.get(id)} and ${part}`);
        seen.set(id, part);
      }
    }
    expect(twice).toEqual([]);
  });

  it("takes a supplement's entries, also after it is built, and gives them back", () => {
    loadCatalogue("cs");
    localeSetting.set("cs");
    expect(defaultDocumentName(2)).toBe("Dokument 2");
    const stop = registerCatalogueSupplement({
      id: "test",
      entries: (locale, table) => ({ "document.defaultName": `${table["document.defaultName"]} (${locale})` }),
    });
    expect(defaultDocumentName(2)).toBe("Dokument 2 (cs)");
    stop();
    expect(defaultDocumentName(2)).toBe("Dokument 2");
  });
});
