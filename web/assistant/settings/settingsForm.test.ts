import { describe, expect, it } from "vitest";
import type { AssistantSettings } from "../../host";
import { createAssistantHost } from "../providers/host";
import { AssistantSettingsForm } from "./settingsForm";

interface MemoryHostOptions {
  stored?: Partial<AssistantSettings> | null;
  keys?: Record<string, string>;
  /** Model ids each listing answers with, by URL prefix. */
  listing?: string[] | Error;
  failSetKey?: string;
  failSave?: string;
}

/** The real assistant host over memory: settings, keys and a model listing. */
function memoryHost(options: MemoryHostOptions = {}) {
  const keys = { ...options.keys };
  const saved: AssistantSettings[] = [];
  const requests: string[] = [];
  const host = createAssistantHost({
    loadSettings: () => options.stored ?? null,
    saveSettings(settings) {
      if (options.failSave) throw new Error(options.failSave);
      saved.push(settings);
    },
    getKey: async (id) => keys[id] ?? null,
    async setKey(id, key) {
      if (options.failSetKey) throw new Error(options.failSetKey);
      if (key === null) delete keys[id];
      else keys[id] = key;
    },
    async fetch(url) {
      requests.push(`${url} ${keys.custom ?? ""}`);
      if (options.listing instanceof Error) throw options.listing;
      return new Response(JSON.stringify({ data: (options.listing ?? []).map((id) => ({ id })) }), {
        status: 200,
        headers: { "content-type": "application/json" },
      });
    },
  });
  return { host, keys, saved, requests };
}

async function opened(options: MemoryHostOptions = {}) {
  const memory = memoryHost(options);
  const form = new AssistantSettingsForm(memory.host);
  await form.open();
  return { form, ...memory };
}

const provider = (form: AssistantSettingsForm, id: string) => form.providers.find((p) => p.id === id)!;

describe("assistant settings form", () => {
  it("opens with the stored settings and whether each provider has a key, never the key itself", async () => {
    const { form } = await opened({ stored: { chatProvider: "deepseek", chatModel: "deepseek-v4-pro" }, keys: { deepseek: "sk-secret" } });
    expect(form.settings.value).toMatchObject({ chatProvider: "deepseek", chatModel: "deepseek-v4-pro", effort: "medium" });
    expect(form.keyStored.value).toEqual({ openai: false, gemini: false, deepseek: true, minimax: false, custom: false });
    expect(JSON.stringify([form.keyInput.value, form.settings.value])).not.toContain("sk-secret");
    expect(form.canSave()).toBe(true);
  });

  it("picks a provider's first model, and for the custom server none: Save waits for a model and a key", async () => {
    const { form } = await opened();
    form.setChatProvider("deepseek");
    expect(form.settings.value!.chatModel).toBe("deepseek-flash");

    form.setChatProvider("custom");
    const field = form.modelField("chat")!;
    expect([field.model, field.offered, field.customMode]).toEqual(["", [], false]);
    expect(form.canSave()).toBe(false);
    form.chooseOther("chat");
    form.typeModel("chat", "llama3");
    expect(form.canSave()).toBe(false);
    form.setKeyInput("custom", "   ");
    expect(form.canSave()).toBe(false);
    form.setKeyInput("custom", "k");
    expect(form.canSave()).toBe(true);
  });

  it("shows no base URL for the Gemini wire and keys model lists by provider and base URL", async () => {
    const { form } = await opened();
    expect(form.baseUrl(provider(form, "gemini"))).toBeUndefined();
    expect(form.listKey(provider(form, "gemini"))).toBe("gemini|");
    form.setBaseUrl(provider(form, "custom"), "http://127.0.0.1:9/v1");
    expect(form.listKey(provider(form, "custom"))).toBe("custom|http://127.0.0.1:9/v1");
  });

  it("Test connection stores a typed key first, then lists the models and takes the first when none was chosen", async () => {
    const { form, keys, requests } = await opened({ listing: ["beta", "alpha"] });
    form.setChatProvider("custom");
    form.setBaseUrl(provider(form, "custom"), "http://127.0.0.1:9/v1/");
    form.setKeyInput("custom", "  sk-typed ");
    await form.testConnection();
    expect(keys.custom).toBe("sk-typed");
    expect(requests).toEqual(["http://127.0.0.1:9/v1/models sk-typed"]);
    expect(form.keyStored.value.custom).toBe(true);
    expect(form.keyInput.value.custom).toBe("");
    expect(form.settings.value!.chatModel).toBe("alpha");
    expect(form.test.value).toEqual({ status: "ok", message: "Connected — 2 models available." });
  });

  it.each([
    ["alpha", 'Connected — 2 models available, "alpha" is one of them.'],
    ["gamma", 'Connected — 2 models available; "gamma" was not listed (it may still work).'],
  ])("Test connection with model %s says whether the provider lists it", async (model, message) => {
    const { form } = await opened({ stored: { chatProvider: "custom", chatModel: model }, keys: { custom: "k" }, listing: ["alpha", "beta"] });
    await form.testConnection();
    expect(form.test.value).toEqual({ status: "ok", message });
    expect(form.settings.value!.chatModel).toBe(model);
  });

  it("Test connection reports the host's failure", async () => {
    const { form } = await opened();
    form.setChatProvider("minimax");
    await form.testConnection();
    expect(form.test.value).toEqual({ status: "error", message: "Connection failed: No API key stored" });
  });

  it("a stored model the loaded list lacks opens in custom mode; a failed listing keeps the preset's models", async () => {
    const { form } = await opened({ stored: { chatProvider: "custom", chatModel: "mine" }, keys: { custom: "k" }, listing: ["alpha"] });
    await form.loadModels(provider(form, "custom"));
    expect(form.modelField("chat")).toMatchObject({ model: "mine", customMode: true, offered: [{ id: "alpha" }] });

    const failing = await opened({ stored: { chatProvider: "minimax", chatModel: "MiniMax-M3" }, keys: { minimax: "k" }, listing: new Error("offline") });
    await failing.form.loadModels(provider(failing.form, "minimax"));
    const field = failing.form.modelField("chat")!;
    expect(field.list).toMatchObject({ status: "error", error: "offline" });
    expect(field.offered.map((m) => m.id)).toEqual(provider(failing.form, "minimax").models.map((m) => m.id));
    expect(field.customMode).toBe(false);
  });

  it("offers for images only models that can read them or that the preset does not list", async () => {
    const { form } = await opened({ keys: { minimax: "k" }, listing: ["MiniMax-M3", "MiniMax-M2", "brand-new"] });
    form.setVisionProvider("minimax");
    expect(form.settings.value).toMatchObject({ visionProvider: "minimax", visionModel: "MiniMax-M3" });
    await form.loadModels(provider(form, "minimax"));
    expect(form.modelField("vision")!.offered.map((m) => m.id)).toEqual(["MiniMax-M3", "brand-new"]);
    form.setVisionProvider("");
    expect(form.settings.value).not.toHaveProperty("visionProvider");
    expect(form.settings.value).not.toHaveProperty("visionModel");
  });

  it("Other clears a listed model and keeps a typed one", async () => {
    const { form } = await opened();
    form.chooseOther("chat");
    expect(form.settings.value!.chatModel).toBe("");
    form.typeModel("chat", "my-model");
    form.chooseOther("chat");
    expect(form.settings.value!.chatModel).toBe("my-model");
    form.chooseModel("chat", "gpt-5.5");
    expect(form.modelField("chat")).toMatchObject({ model: "gpt-5.5", customMode: false });
  });

  it("stores nothing until Save, which stores the typed keys and the settings", async () => {
    const { form, keys, saved } = await opened({ keys: { openai: "k" } });
    form.setChatProvider("deepseek");
    form.setKeyInput("deepseek", "sk-d");
    form.setVisionProvider("minimax");
    form.setKeyInput("minimax", "sk-m");
    expect([keys, saved]).toEqual([{ openai: "k" }, []]);
    expect(await form.save()).toBe(true);
    expect(keys).toEqual({ openai: "k", deepseek: "sk-d", minimax: "sk-m" });
    expect(saved).toEqual([expect.objectContaining({ chatProvider: "deepseek", chatModel: "deepseek-flash", visionProvider: "minimax" })]);
  });

  it.each([
    ["the key store", { failSetKey: "Platform secure storage failure: locked" }, "Platform secure storage failure: locked"],
    ["the settings store", { failSave: "QuotaExceededError" }, "QuotaExceededError"],
  ])("a failure of %s during Save is shown, not swallowed, and the form stays open", async (_, failure, text) => {
    const { form, saved } = await opened({ keys: { openai: "k" }, ...failure });
    form.setKeyInput("openai", "new");
    expect(await form.save()).toBe(false);
    expect(form.saveError.value).toBe(`The settings could not be saved: ${text}`);
    expect(form.saving.value).toBe(false);
    expect(saved).toEqual([]);
  });
});
