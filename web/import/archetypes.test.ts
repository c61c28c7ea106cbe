import { beforeAll, describe, expect, it } from "vitest";
import { localeSetting } from "../i18n";
import { archetypeDisplayName, archetypeRegistry, archetypeRunLabel, findArchetype, registerArchetypes, type Archetype } from "./archetypes";

beforeAll(() => {
  localeSetting.set("en");
  registerArchetypes();
});

describe("archetypes", () => {
  it("registers fill-in then plain text, and names them", () => {
    expect(archetypeRegistry.list().map((a) => a.id)).toEqual(["fill-in", "plain-text"]);
    expect(archetypeDisplayName("fill-in")).toBe("Fill-in exercise");
    expect(archetypeDisplayName("no-such")).toBe("no-such");
    expect(archetypeDisplayName(undefined)).toBe("");
    expect(findArchetype("")).toBeUndefined();
  });

  it.each([
    ["assistant", "Transcribe with assistant"],
    ["ocr", "Run OCR"],
    ["image", "Process image"],
    ["none", "Run"],
  ] as const)("labels a %s run %s", (run, label) => {
    expect(archetypeRunLabel({ ...findArchetype("fill-in")!, run } as Archetype)).toBe(label);
  });
  it("labels no archetype Run", () => expect(archetypeRunLabel(undefined)).toBe("Run"));
});
