import { afterEach, describe, expect, it, vi } from "vitest";
import { releaseWebViewMemory } from "./memory";

afterEach(() => vi.unstubAllGlobals());

describe("releaseWebViewMemory", () => {
  it.each([
    ["the web view offers no release", undefined, false],
    ["the release was asked for", () => true, true],
    ["the web view cannot release", () => false, false],
    ["something else of that name", "release", false],
  ])("%s", (_, release, answer) => {
    vi.stubGlobal("__quilletReleaseMemory", release);
    expect(releaseWebViewMemory()).toBe(answer);
  });
});
