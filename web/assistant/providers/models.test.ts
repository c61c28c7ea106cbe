import { describe, expect, it } from "vitest";
import { ProviderHttpError } from "./errors";
import { KEY, useFakeProvider } from "./fake.testing";
import { listProviderModels, MODEL_LIST_LIMIT } from "./models";
import { findPreset, FULL_CAPABILITIES, TEXT_CAPABILITIES } from "./presets";

const fake = useFakeProvider();
const list = (presetId: string, key: string | null = KEY) =>
  listProviderModels({ preset: findPreset(presetId)!, baseUrl: fake().url + "/v1", key, fetch: (url, init) => fetch(url, init) });
const data = (...ids: string[]) => ({ json: { object: "list", data: ids.map((id) => ({ id, object: "model" })) } });

describe("listProviderModels", () => {
  it("lists OpenAI chat models: skip words, repeats dropped, preset order first, then locale order", async () => {
    fake().reply(
      data("text-embedding-3-large", "tts-1-hd", "Whisper-1", "DALL-E-3", "gpt-realtime", "omni-moderation", "gpt-5.4", "beta-x", "gpt-5.6-luna", "gpt-5.4", "Alpha-y", "ábc"),
    );
    const models = await list("openai");
    expect(models).toEqual([
      { id: "gpt-5.6-luna", label: "GPT-5.6 Luna", capabilities: FULL_CAPABILITIES },
      { id: "gpt-5.4", label: "GPT-5.4", capabilities: FULL_CAPABILITIES },
      { id: "ábc", label: "ábc", capabilities: FULL_CAPABILITIES },
      { id: "Alpha-y", label: "Alpha-y", capabilities: FULL_CAPABILITIES },
      { id: "beta-x", label: "beta-x", capabilities: FULL_CAPABILITIES },
    ]);
    const req = fake().requests[0]!;
    expect(req).toMatchObject({ method: "GET", path: "/v1/models" });
    expect(req.headers).toMatchObject({ accept: "application/json", authorization: `Bearer ${KEY}` });
  });

  it("skips nothing for other providers and assumes the preset's capabilities", async () => {
    fake().reply(data("MiniMax-M2", "embed-like-model", "MiniMax-M3"));
    expect(await list("minimax")).toEqual([
      { id: "MiniMax-M3", label: "MiniMax M3 (vision)", capabilities: FULL_CAPABILITIES },
      { id: "MiniMax-M2", label: "MiniMax M2", capabilities: { ...TEXT_CAPABILITIES, reasoning: true } },
      { id: "embed-like-model", label: "embed-like-model", capabilities: TEXT_CAPABILITIES },
    ]);
  });

  it("lists a custom server without a key", async () => {
    fake().reply(data("llama3", "qwen"));
    expect((await list("custom", null)).map((m) => m.id)).toEqual(["llama3", "qwen"]);
    expect(fake().requests[0]!.headers.authorization).toBeUndefined();
  });

  it("lists Gemini models that generate content, with the provider's labels", async () => {
    fake().reply({
      json: {
        models: [
          { name: "models/gemini-2.5-pro", displayName: "Gemini 2.5 Pro Stable", supportedGenerationMethods: ["generateContent", "countTokens"] },
          { name: "models/text-embedding-004", displayName: "Embedding", supportedGenerationMethods: ["embedContent"] },
          { name: "models/gemini-next", displayName: "Gemini Next", supportedGenerationMethods: ["generateContent"] },
          { name: "models/plain", displayName: "plain", supportedGenerationMethods: ["generateContent"] },
          { displayName: "No name", supportedGenerationMethods: ["generateContent"] },
        ],
      },
    });
    expect(await list("gemini")).toEqual([
      { id: "gemini-2.5-pro", label: "Gemini 2.5 Pro", capabilities: FULL_CAPABILITIES },
      { id: "gemini-next", label: "Gemini Next (gemini-next)", capabilities: FULL_CAPABILITIES },
      { id: "plain", label: "plain", capabilities: FULL_CAPABILITIES },
    ]);
    const req = fake().requests[0]!;
    expect(req.path).toBe("/v1/models?pageSize=1000");
    expect(req.headers["x-goog-api-key"]).toBe(KEY);
    expect(req.headers.authorization).toBeUndefined();
  });

  it("gives an empty list for an answer without a list", async () => {
    fake().reply({ json: { data: "none" } });
    expect(await list("deepseek")).toEqual([]);
  });

  it("throws a ProviderHttpError for an unsuccessful answer", async () => {
    fake().reply({ status: 401, json: { error: { message: "Incorrect API key provided" } } });
    const error = await list("openai").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ProviderHttpError);
    expect(error).toMatchObject({ message: "HTTP 401: Incorrect API key provided", status: 401, retryable: false });
  });

  it.each([true, false])("refuses a list larger than the limit (length told: %s) without reading it all", async (length) => {
    fake().reply({ fill: { bytes: 200 * 1024 * 1024, head: '{"data":[', length } });
    await expect(list("custom")).rejects.toThrow("The model list is too large (more than 4 MB).");
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
    expect(req.bytesSent).toBeLessThan(8 * MODEL_LIST_LIMIT);
  });

  it("says a list that is not JSON could not be read", async () => {
    fake().reply({ body: "<html>maintenance</html>" });
    await expect(list("custom")).rejects.toThrow("The model list could not be read: the provider's answer is not JSON.");
  });

  it("keeps the key out of its errors, from the provider or from the fetch", async () => {
    fake().reply({ status: 401, json: { error: { message: `Incorrect API key provided: ${KEY}` } } });
    await expect(list("openai")).rejects.toMatchObject({ message: "HTTP 401: Incorrect API key provided: [key hidden]", status: 401 });
    const failing = listProviderModels({
      preset: findPreset("deepseek")!,
      baseUrl: fake().url,
      key: KEY,
      fetch: async (_url, init) => Promise.reject(new TypeError(`refused header authorization: ${(init.headers as Record<string, string>).authorization}`)),
    });
    await expect(failing).rejects.toThrow("refused header authorization: Bearer [key hidden]");
  });
});
