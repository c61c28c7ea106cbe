import { describe, expect, it } from "vitest";
import type { AssistantSettings } from "../../host";
import { ChatCompletionsClient } from "./chatCompletions";
import { createProviderClient } from "./factory";
import { useFakeProvider } from "./fake.testing";
import { GeminiClient } from "./gemini";
import { createAssistantHost } from "./host";
import { findPreset, FULL_CAPABILITIES, modelCapabilities, PROVIDER_PRESETS, resolveBaseUrl, TEXT_CAPABILITIES } from "./presets";
import { ResponsesClient } from "./responses";
import { DEFAULT_ASSISTANT_SETTINGS, mergeAssistantSettings } from "./settings";

const fake = useFakeProvider();

/** A host over memory: the stored settings object and the keys by provider. */
function memoryHost(stored: unknown = null, keys: Record<string, string> = {}) {
  const saved: AssistantSettings[] = [];
  const keyCalls: [string, string | null][] = [];
  const host = createAssistantHost({
    loadSettings: () => stored,
    saveSettings: (s) => void saved.push(s),
    getKey: async (id) => keys[id] ?? null,
    setKey: async (id, key) => {
      keyCalls.push([id, key]);
      if (key === null) delete keys[id];
      else keys[id] = key;
    },
    fetch: (url, init) => fetch(url, init),
  });
  return { host, saved, keyCalls, keys };
}

describe("presets", () => {
  it("lists five providers in order, each with its default model first", () => {
    expect(PROVIDER_PRESETS.map((p) => [p.id, p.wire, p.models[0]?.id])).toEqual([
      ["openai", "responses", "gpt-5.6-luna"],
      ["gemini", "gemini", "gemini-3.8-flash"],
      ["deepseek", "openai", "deepseek-flash"],
      ["minimax", "openai", "MiniMax-M3"],
      ["custom", "openai", undefined],
    ]);
    expect(findPreset("custom")!.defaultBaseUrl).toBe("http://localhost:11434/v1");
    expect(findPreset("constructor")).toBeUndefined();
  });

  it.each([
    ["minimax", "my-model", TEXT_CAPABILITIES],
    ["gemini", "my-model", FULL_CAPABILITIES],
    ["openai", "gpt-4.1", { ...FULL_CAPABILITIES, reasoning: false }],
  ])("%s model %s has capabilities %j", (id, model, caps) => {
    expect(modelCapabilities(findPreset(id)!, model)).toEqual(caps);
  });

  it.each([
    ["http://host:1/v1/", "http://host:1/v1"],
    ["http://host:1/v1//", "http://host:1/v1/"],
    ["", "http://localhost:11434/v1"],
    [undefined, "http://localhost:11434/v1"],
  ])("stored base URL %j resolves to %s", (stored, url) => {
    expect(resolveBaseUrl(findPreset("custom")!, stored)).toBe(url);
  });
});

describe("createProviderClient", () => {
  const make = (providerId: string, model: string) => createProviderClient({ providerId, model, getKey: async () => "k", fetch });

  it("makes the client of the preset's wire, named by label and model", () => {
    expect(make("openai", "gpt-5.4")).toBeInstanceOf(ResponsesClient);
    expect(make("openai", "gpt-5.4")!.name).toBe("OpenAI · gpt-5.4");
    expect(make("gemini", "gemini-2.5-pro")).toBeInstanceOf(GeminiClient);
    expect(make("deepseek", "deepseek-flash")).toBeInstanceOf(ChatCompletionsClient);
    expect(make("custom", "llama3")!.capabilities).toEqual(TEXT_CAPABILITIES);
  });

  it("makes none for an unknown provider or an empty model", () => {
    expect(make("nobody", "m")).toBeNull();
    expect(make("openai", "")).toBeNull();
  });
});

describe("mergeAssistantSettings", () => {
  it.each([
    ["nothing stored", null, DEFAULT_ASSISTANT_SETTINGS],
    ["a list", [1], DEFAULT_ASSISTANT_SETTINGS],
    ["a text", "openai", DEFAULT_ASSISTANT_SETTINGS],
    ["one member", { chatModel: "gpt-5.4" }, { ...DEFAULT_ASSISTANT_SETTINGS, chatModel: "gpt-5.4" }],
    [
      "members of the wrong type",
      { chatProvider: 5, chatModel: null, effort: "extreme", baseUrl: "http://x", visionProvider: {}, temperature: "hot" },
      DEFAULT_ASSISTANT_SETTINGS,
    ],
    [
      "every member, and an unknown one",
      { chatProvider: "custom", chatModel: "llama3", effort: "low", baseUrl: { custom: "http://127.0.0.1:1/v1", bad: 3 }, visionProvider: "gemini", visionModel: "gemini-2.5-pro", temperature: 0.4, extra: 1 },
      { chatProvider: "custom", chatModel: "llama3", effort: "low", baseUrl: { custom: "http://127.0.0.1:1/v1" }, visionProvider: "gemini", visionModel: "gemini-2.5-pro", temperature: 0.4 },
    ],
  ])("%s", (_name, stored, expected) => {
    expect(mergeAssistantSettings(stored)).toEqual(expected);
  });

  it("keeps a stored __proto__ base URL as a plain entry", () => {
    const settings = mergeAssistantSettings(JSON.parse('{"baseUrl":{"__proto__":"http://evil"}}'));
    expect(Object.getPrototypeOf(settings.baseUrl)).toBe(Object.prototype);
    expect(Object.hasOwn(settings.baseUrl!, "__proto__")).toBe(true);
  });
});

describe("createAssistantHost", () => {
  it("starts from the defaults and gives no chat client without a key", async () => {
    const { host } = memoryHost();
    expect(await host.loadSettings()).toEqual({ chatProvider: "openai", chatModel: "gpt-5.6-luna", effort: "medium" });
    expect(await host.getChatProvider()).toBeNull();
    expect(await host.hasApiKey("openai")).toBe(false);
  });

  it("lists the providers, with no base URL for Gemini", () => {
    const providers = memoryHost().host.listProviders();
    expect(providers.map((p) => p.id)).toEqual(["openai", "gemini", "deepseek", "minimax", "custom"]);
    expect(providers[1]).not.toHaveProperty("defaultBaseUrl");
    expect(providers[0]).toMatchObject({ label: "OpenAI", defaultBaseUrl: "https://api.openai.com/v1", allowsCustomModel: true });
  });

  it("stores a key, deletes it for null or a blank key, and saves settings", async () => {
    const { host, keyCalls, saved } = memoryHost();
    await host.setApiKey("deepseek", " sk-1 ");
    expect(await host.hasApiKey("deepseek")).toBe(true);
    await host.setApiKey("deepseek", "   ");
    await host.setApiKey("deepseek", null);
    expect(keyCalls).toEqual([
      ["deepseek", " sk-1 "],
      ["deepseek", null],
      ["deepseek", null],
    ]);
    await host.saveSettings({ ...DEFAULT_ASSISTANT_SETTINGS, effort: "high" });
    expect(saved).toEqual([{ ...DEFAULT_ASSISTANT_SETTINGS, effort: "high" }]);
  });

  it("makes the chat client against the stored base URL, reading the key when it streams", async () => {
    const stored = { chatProvider: "custom", chatModel: "llama3", baseUrl: { custom: fake().url + "/v1/" } };
    const { host, keys } = memoryHost(stored, { custom: "first" });
    const client = (await host.getChatProvider())!;
    expect(client.name).toBe("Custom (OpenAI-compatible) · llama3");
    keys.custom = "second";
    fake().reply({ chunks: ["data: [DONE]\n\n"] });
    await client.stream({ system: "", messages: [] }, () => {});
    expect(fake().requests[0]).toMatchObject({ path: "/v1/chat/completions", headers: { authorization: "Bearer second" } });
  });

  describe("getVisionProvider", () => {
    const visionSet = { visionProvider: "gemini", visionModel: "gemini-2.5-pro" };
    it.each([
      ["the vision provider when it has a key", { ...visionSet }, { openai: "k", gemini: "g" }, "Google Gemini · gemini-2.5-pro"],
      ["the chat client that reads images when the vision provider has no key", { ...visionSet }, { openai: "k" }, "OpenAI · gpt-5.6-luna"],
      ["none when the chat model cannot read images", { ...visionSet, chatProvider: "minimax", chatModel: "MiniMax-M2" }, { minimax: "k" }, null],
      ["the chat client when no vision model is set", { visionProvider: "gemini" }, { openai: "k", gemini: "g" }, "OpenAI · gpt-5.6-luna"],
    ])("gives %s", async (_name, stored, keys, name) => {
      const client = await memoryHost(stored, keys).host.getVisionProvider();
      expect(client?.name ?? null).toBe(name);
    });
  });

  describe("listModels", () => {
    it("fails for an unknown provider and for a provider without a key", async () => {
      const { host } = memoryHost();
      await expect(host.listModels("nobody")).rejects.toThrow("Unknown provider: nobody");
      await expect(host.listModels("openai")).rejects.toThrow("No API key stored");
    });

    it("lists a custom server without a key at the stored base URL, or at the one passed", async () => {
      const { host } = memoryHost({ baseUrl: { custom: fake().url + "/stored" } });
      fake().reply({ json: { data: [{ id: "m" }] } }, { json: { data: [] } });
      expect(await host.listModels("custom")).toEqual([{ id: "m", label: "m", capabilities: TEXT_CAPABILITIES }]);
      expect(await host.listModels("custom", fake().url + "/passed/")).toEqual([]);
      expect(fake().requests.map((r) => r.path)).toEqual(["/stored/models", "/passed/models"]);
      expect(fake().requests[0]!.headers.authorization).toBeUndefined();
    });
  });
});
