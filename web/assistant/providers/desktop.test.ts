// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setBridge } from "../../framework";
import { createDesktopAssistantHost } from "./desktop";
import { ASSISTANT_SETTINGS_KEY } from "./settings";

const posted: { cmd: string; args: Record<string, unknown> }[] = [];
const keys = new Map<string, string>();

beforeEach(() => {
  posted.length = 0;
  keys.clear();
  localStorage.clear();
  setBridge({
    async post({ cmd, args }) {
      posted.push({ cmd, args });
      const id = args.providerId as string;
      if (!/^[A-Za-z0-9_-]+$/.test(id)) return { error: "Invalid provider id" };
      if (cmd === "assistant_get_key") return { ok: keys.get(id) ?? null };
      if (cmd === "assistant_set_key") {
        if (typeof args.key === "string" && args.key.trim()) keys.set(id, args.key.trim());
        else keys.delete(id);
        return { ok: null };
      }
      return { error: `Command ${cmd} not found` };
    },
    setEventSink() {},
  });
});
afterEach(() => setBridge(undefined));

describe("createDesktopAssistantHost", () => {
  it("keeps keys through the native key commands", async () => {
    const host = createDesktopAssistantHost();
    await host.setApiKey("custom", "  sk-local ");
    expect(await host.hasApiKey("custom")).toBe(true);
    await host.setApiKey("custom", null);
    expect(await host.hasApiKey("custom")).toBe(false);
    expect(posted).toEqual([
      { cmd: "assistant_set_key", args: { providerId: "custom", key: "  sk-local " } },
      { cmd: "assistant_get_key", args: { providerId: "custom" } },
      { cmd: "assistant_set_key", args: { providerId: "custom", key: null } },
      { cmd: "assistant_get_key", args: { providerId: "custom" } },
    ]);
  });

  it("passes a failed key command on with its failure text", async () => {
    await expect(createDesktopAssistantHost().hasApiKey("no good")).rejects.toBe("Invalid provider id");
  });

  it("reads settings from local storage over the defaults and writes them back as JSON", async () => {
    const host = createDesktopAssistantHost();
    localStorage.setItem(ASSISTANT_SETTINGS_KEY, '{"chatProvider":"deepseek","chatModel":"deepseek-v4-pro","effort":7}');
    expect(await host.loadSettings()).toEqual({ chatProvider: "deepseek", chatModel: "deepseek-v4-pro", effort: "medium" });
    await host.saveSettings({ chatProvider: "gemini", chatModel: "gemini-2.5-pro", effort: "low" });
    expect(JSON.parse(localStorage.getItem(ASSISTANT_SETTINGS_KEY)!)).toEqual({ chatProvider: "gemini", chatModel: "gemini-2.5-pro", effort: "low" });
  });

  it("takes settings that are not JSON as none and leaves them stored", async () => {
    localStorage.setItem(ASSISTANT_SETTINGS_KEY, "{broken");
    expect((await createDesktopAssistantHost().loadSettings()).chatProvider).toBe("openai");
    expect(localStorage.getItem(ASSISTANT_SETTINGS_KEY)).toBe("{broken");
  });
});
