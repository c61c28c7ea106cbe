import { describe, expect, it } from "vitest";
import type { ChatRequest } from "../../host";
import { ChatCompletionsClient } from "./chatCompletions";
import { capabilities, clientConfig, IMAGE, KEY, PLAIN, run, sse, splitBytes, TOOL, useFakeProvider } from "./fake.testing";
import type { ProviderClientConfig } from "./stream";

const fake = useFakeProvider();
const client = (overrides: Partial<ProviderClientConfig> = {}) =>
  new ChatCompletionsClient(clientConfig(fake(), { streamUsage: true, ...overrides }));

const delta = (d: Record<string, unknown>, finish?: string) => sse({ choices: [{ index: 0, delta: d, finish_reason: finish ?? null }] });
const DONE = "data: [DONE]\n\n";

/** Sends the request against an empty stream and gives the request as the fake saw it. */
async function sent(request: ChatRequest, overrides: Partial<ProviderClientConfig> = {}) {
  fake().reply({ chunks: [DONE] });
  await run(client(overrides), request);
  return fake().requests[0]!;
}

describe("Chat Completions request", () => {
  it("posts a plain request to /chat/completions with the key and the members in order", async () => {
    const req = await sent({ ...PLAIN, maxTokens: 100, temperature: 0.2, effort: "high" });
    expect(req.method).toBe("POST");
    expect(req.path).toBe("/v1/chat/completions");
    expect(req.headers).toMatchObject({ authorization: `Bearer ${KEY}`, "content-type": "application/json", accept: "text/event-stream" });
    expect(req.body).toBe(
      JSON.stringify({
        model: "m-1",
        messages: [
          { role: "system", content: "Be brief." },
          { role: "user", content: "Hi" },
        ],
        stream: true,
        stream_options: { include_usage: true },
        max_tokens: 100,
        temperature: 0.2,
      }),
    );
  });

  it("sends tools with tool_choice and no response format, even in JSON mode", async () => {
    const req = await sent({ ...PLAIN, tools: [TOOL], jsonMode: true, maxTokens: 0 });
    expect(Object.keys(req.json)).toEqual(["model", "messages", "stream", "stream_options", "tools", "tool_choice"]);
    expect(req.json.tools).toEqual([{ type: "function", function: { name: TOOL.name, description: TOOL.description, parameters: TOOL.parameters } }]);
    expect(req.json.tool_choice).toBe("auto");
  });

  it("asks for a JSON object in JSON mode without tools", async () => {
    const req = await sent({ ...PLAIN, jsonMode: true });
    expect(req.json.response_format).toEqual({ type: "json_object" });
  });

  it("leaves tools out for a model without tool support", async () => {
    const req = await sent({ ...PLAIN, tools: [TOOL] }, { capabilities: capabilities({ tools: false }) });
    expect(req.json.tools).toBeUndefined();
    expect(req.json.tool_choice).toBeUndefined();
  });

  it("sends an image part as a data URL among the content parts", async () => {
    const req = await sent({
      system: "S",
      messages: [
        { role: "user", parts: [{ type: "text", text: "Read this" }, { type: "image", mime: "image/png", data: IMAGE }] },
        { role: "assistant", parts: [{ type: "text", text: "Done." }] },
      ],
    });
    expect(req.json.messages.slice(1)).toEqual([
      {
        role: "user",
        content: [
          { type: "text", text: "Read this" },
          { type: "image_url", image_url: { url: "data:image/png;base64," + Buffer.from(IMAGE).toString("base64") } },
        ],
      },
      { role: "assistant", content: "Done." },
    ]);
  });

  it("asks no usage of a custom server and sends no key header without a key", async () => {
    const req = await sent(PLAIN, { streamUsage: false, getKey: async () => null });
    expect(req.json.stream_options).toBeUndefined();
    expect(req.headers.authorization).toBeUndefined();
  });
});

describe("Chat Completions stream", () => {
  it("streams text with a character split across chunks, inline reasoning and usage", async () => {
    const text = delta({ content: "Žluťoučký kůň." });
    const cut = Buffer.from(text).indexOf(Buffer.from("ť")) + 1; // inside the two bytes of "ť"
    fake().reply({
      chunks: [
        delta({ role: "assistant", content: "<thi" }),
        delta({ content: "nk>Plan it.</th" }),
        delta({ content: "ink>\n\n" }),
        ...splitBytes(text, cut),
        delta({}, "stop"),
        sse({ choices: [], usage: { prompt_tokens: 12, completion_tokens: 7 } }),
        DONE,
      ],
    });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "reasoning_delta", text: "Plan it." },
      { type: "text_delta", text: "Žluťoučký kůň." },
      { type: "usage", usage: { inputTokens: 12, outputTokens: 7 } },
      { type: "done", finishReason: "stop" },
    ]);
    expect(result).toEqual({
      text: "Žluťoučký kůň.",
      reasoning: "Plan it.",
      toolCalls: [],
      finishReason: "stop",
      usage: { inputTokens: 12, outputTokens: 7 },
      model: "m-1",
    });
  });

  it("takes reasoning_content, else reasoning, and trims the result", async () => {
    fake().reply({ chunks: [delta({ reasoning_content: " Think " }), delta({ reasoning: "more " }), delta({ content: "  Answer \n" }), DONE] });
    const { result } = await run(client());
    expect(result.reasoning).toBe("Think more");
    expect(result.text).toBe("Answer");
  });

  it("assembles tool calls arriving out of index order with names and arguments in pieces", async () => {
    const call = (index: number, fn: Record<string, string>, id?: string) => delta({ tool_calls: [{ index, ...(id ? { id } : {}), function: fn }] });
    fake().reply({
      chunks: [
        call(1, { name: "propose_", arguments: "" }, "call_b"),
        call(0, { name: "note" }),
        call(1, { name: "rows", arguments: '{"rows":' }),
        call(0, { arguments: '{"text":"ok"}' }),
        call(1, { arguments: '["a","ž"]}' }),
        delta({}, "tool_calls"),
        DONE,
      ],
    });
    const { events, result } = await run(client(), { ...PLAIN, tools: [TOOL] });
    expect(events.filter((e) => e.type === "tool_call_delta")).toEqual([
      { type: "tool_call_delta", index: 1, name: "propose_", argsChars: 0 },
      { type: "tool_call_delta", index: 0, name: "note", argsChars: 0 },
      { type: "tool_call_delta", index: 1, name: "propose_rows", argsChars: 8 },
      { type: "tool_call_delta", index: 0, name: "note", argsChars: 13 },
      { type: "tool_call_delta", index: 1, name: "propose_rows", argsChars: 18 },
    ]);
    expect(result.toolCalls).toEqual([
      { id: "call_0", name: "note", args: { text: "ok" } },
      { id: "call_b", name: "propose_rows", args: { rows: ["a", "ž"] } },
    ]);
    expect(events.slice(-3).map((e) => e.type)).toEqual(["tool_call", "tool_call", "done"]);
    expect(result.finishReason).toBe("tool_calls");
    expect(result.partialToolCalls).toBeUndefined();
  });

  it.each([
    ["length", "length", false],
    ["stop", "stop", true],
  ])("a call cut off with finish reason %s resolves with %s, error event: %s", async (finish, reason, reported) => {
    fake().reply({
      chunks: [delta({ tool_calls: [{ index: 0, id: "c1", function: { name: "propose_rows", arguments: '{"rows":["a' } }] }, finish), DONE],
    });
    const { events, result } = await run(client());
    expect(result.finishReason).toBe(reason);
    expect(result.toolCalls).toEqual([]);
    expect(result.partialToolCalls).toEqual([{ name: "propose_rows", rawArgs: '{"rows":["a' }]);
    const error = { type: "error", message: 'Tool call "propose_rows" had invalid JSON arguments' };
    if (reported) expect(events).toContainEqual(error);
    else expect(events.some((e) => e.type === "error")).toBe(false);
    expect(events.at(-1)).toEqual({ type: "done", finishReason: reason });
  });

  it("a call whose stream closes without a finish mark is reported once, as cut off", async () => {
    fake().reply({ chunks: [delta({ tool_calls: [{ index: 0, id: "c1", function: { name: "propose_rows", arguments: '{"rows":["a' } }] })] });
    const { events, result } = await run(client());
    expect(events.filter((e) => e.type === "error")).toEqual([
      { type: "error", message: "The reply from Fake · m-1 was cut off before its end.", retryable: true },
    ]);
    expect(result).toMatchObject({ toolCalls: [], partialToolCalls: [{ name: "propose_rows", rawArgs: '{"rows":["a' }], finishReason: "error" });
  });

  it("call arguments that never end are stopped at the reply's limit", async () => {
    const piece = "x".repeat(300_000);
    fake().reply({
      chunks: [
        delta({ tool_calls: [{ index: 0, id: "c1", function: { name: "propose_rows", arguments: '{"rows":["' } }] }),
        ...Array.from({ length: 12 }, () => delta({ tool_calls: [{ index: 0, function: { arguments: piece } }] })),
      ],
      hold: true,
    });
    const { events, result } = await run(client());
    expect(events.filter((e) => e.type === "error")).toEqual([
      { type: "error", message: "The reply from Fake · m-1 was stopped: it is longer than 1 MB.", retryable: false },
    ]);
    expect(result.finishReason).toBe("error");
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
  });

  it("arguments that are JSON but no object count as invalid", async () => {
    fake().reply({ chunks: [delta({ tool_calls: [{ index: 0, function: { name: "f", arguments: "[1]" } }] }, "tool_calls"), DONE] });
    const { result } = await run(client());
    expect(result).toMatchObject({ toolCalls: [], partialToolCalls: [{ name: "f", rawArgs: "[1]" }], finishReason: "stop" });
  });

  it.each([
    ["without a tool call", [], "refusal"],
    ["with a tool call", [delta({ tool_calls: [{ index: 0, function: { name: "f", arguments: "" } }] })], "tool_calls"],
  ])("content_filter %s resolves with %s", async (_name, calls, reason) => {
    fake().reply({ chunks: [...calls, delta({}, "content_filter"), DONE] });
    expect((await run(client())).result.finishReason).toBe(reason);
  });

  it.each([
    [{ error: "Quota exceeded" }, "Quota exceeded"],
    [{ error: { message: "Model overloaded", code: 503 } }, "Model overloaded"],
    [{ error: { code: 1 } }, "Provider error"],
  ])("an error member %j inside the stream ends it, not retryable", async (payload, message) => {
    fake().reply({ chunks: [delta({ content: "Part" }), sse(payload), delta({ content: "never" }), DONE] });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "text_delta", text: "Part" },
      { type: "error", message, retryable: false },
      { type: "done", finishReason: "error" },
    ]);
    expect(result).toMatchObject({ text: "Part", finishReason: "error" });
  });

  it("skips payloads that are not JSON and stops reading at [DONE]", async () => {
    fake().reply({ chunks: ["data: {broken\n\n", ": ping\n\n", delta({ content: "a" }), DONE, delta({ content: "b" })] });
    expect((await run(client())).result.text).toBe("a");
  });
});
