import { describe, expect, it } from "vitest";
import type { ChatRequest } from "../../host";
import { capabilities, clientConfig, IMAGE, KEY, PLAIN, run, sse, TOOL, useFakeProvider } from "./fake.testing";
import { ResponsesClient } from "./responses";
import type { ProviderClientConfig } from "./stream";

const fake = useFakeProvider();
const client = (overrides: Partial<ProviderClientConfig> = {}) => new ResponsesClient(clientConfig(fake(), { model: "gpt-5.4", ...overrides }));

const ev = (type: string, fields: Record<string, unknown> = {}) => sse({ type, ...fields });
const DONE = "data: [DONE]\n\n";

async function sent(request: ChatRequest, overrides: Partial<ProviderClientConfig> = {}) {
  fake().reply({ chunks: [ev("response.completed", { response: {} })] });
  await run(client(overrides), request);
  return fake().requests[0]!;
}

describe("Responses request", () => {
  it("posts a reasoning model's request with effort and without temperature", async () => {
    const req = await sent({
      system: "Be brief.",
      messages: [
        { role: "user", parts: [{ type: "text", text: "Hi" }] },
        { role: "assistant", parts: [] },
        { role: "assistant", parts: [{ type: "text", text: "Hello." }] },
      ],
      maxTokens: 300,
      temperature: 0.3,
      effort: "high",
    });
    expect(req.path).toBe("/v1/responses");
    expect(req.headers).toMatchObject({ authorization: `Bearer ${KEY}`, accept: "text/event-stream" });
    expect(req.body).toBe(
      JSON.stringify({
        model: "gpt-5.4",
        instructions: "Be brief.",
        input: [
          { role: "user", content: [{ type: "input_text", text: "Hi" }] },
          { role: "assistant", content: [{ type: "output_text", text: "Hello." }] },
        ],
        stream: true,
        max_output_tokens: 300,
        reasoning: { effort: "high", summary: "auto" },
      }),
    );
  });

  it("sends a stored temperature and no reasoning for a model without reasoning", async () => {
    const req = await sent({ ...PLAIN, temperature: 0.3, effort: "low" }, { model: "gpt-4.1", capabilities: capabilities({ reasoning: false }) });
    expect(req.json.temperature).toBe(0.3);
    expect(req.json.reasoning).toBeUndefined();
  });

  it("takes medium effort when none is given", async () => {
    expect((await sent(PLAIN)).json.reasoning).toEqual({ effort: "medium", summary: "auto" });
  });

  it("sends tools unchecked and the members in order; JSON mode only without tools", async () => {
    const withTools = await sent({ ...PLAIN, tools: [TOOL], jsonMode: true });
    expect(Object.keys(withTools.json)).toEqual(["model", "instructions", "input", "stream", "tools", "tool_choice", "reasoning"]);
    expect(withTools.json.tools).toEqual([{ type: "function", name: TOOL.name, description: TOOL.description, parameters: TOOL.parameters, strict: false }]);
    fake().reset();
    const json = await sent({ ...PLAIN, jsonMode: true });
    expect(json.json.text).toEqual({ format: { type: "json_object" } });
  });

  it("sends an image as an input image", async () => {
    const req = await sent({ system: "", messages: [{ role: "user", parts: [{ type: "image", mime: "image/jpeg", data: IMAGE }] }] });
    expect(req.json.input).toEqual([
      { role: "user", content: [{ type: "input_image", image_url: "data:image/jpeg;base64," + Buffer.from(IMAGE).toString("base64"), detail: "auto" }] },
    ]);
  });
});

describe("Responses stream", () => {
  it("streams text and two reasoning summary parts separated by an empty line, with usage", async () => {
    fake().reply({
      chunks: [
        ev("response.created", { response: { id: "r1" } }),
        ev("response.reasoning_summary_text.delta", { delta: "First." }),
        ev("response.reasoning_summary_part.done"),
        ev("response.reasoning_summary_text.delta", { delta: "Second." }),
        ev("response.reasoning_summary_part.done"),
        ev("response.output_text.delta", { delta: " Hello" }),
        ev("response.output_text.delta", { delta: " world. " }),
        ev("response.completed", { response: { usage: { input_tokens: 20, output_tokens: 5 } } }),
        DONE,
      ],
    });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "reasoning_delta", text: "First." },
      { type: "reasoning_delta", text: "\n\n" },
      { type: "reasoning_delta", text: "Second." },
      { type: "reasoning_delta", text: "\n\n" },
      { type: "text_delta", text: " Hello" },
      { type: "text_delta", text: " world. " },
      { type: "usage", usage: { inputTokens: 20, outputTokens: 5 } },
      { type: "done", finishReason: "stop" },
    ]);
    expect(result).toMatchObject({ text: "Hello world.", reasoning: "First.\n\nSecond.", finishReason: "stop" });
  });

  it("assembles calls from deltas, replaces arguments sent whole, and uses the item id without call_id", async () => {
    fake().reply({
      chunks: [
        ev("response.output_item.added", { item: { type: "function_call", id: "fc_1", call_id: "call_A", name: "propose_rows", arguments: "" } }),
        ev("response.function_call_arguments.delta", { item_id: "fc_1", delta: '{"rows":' }),
        ev("response.function_call_arguments.delta", { item_id: "fc_1", delta: '["x"' }),
        ev("response.function_call_arguments.done", { item_id: "fc_1", arguments: '{"rows":["x","y"]}' }),
        ev("response.output_item.added", { item: { type: "function_call", id: "fc_2", name: "note" } }),
        ev("response.function_call_arguments.delta", { item_id: "unknown", delta: "{}" }),
        ev("response.completed", { response: {} }),
      ],
    });
    const { events, result } = await run(client());
    expect(events.filter((e) => e.type === "tool_call_delta")).toEqual([
      { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 0 },
      { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 8 },
      { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 12 },
      { type: "tool_call_delta", index: 1, name: "note", argsChars: 0 },
    ]);
    expect(result.toolCalls).toEqual([
      { id: "call_A", name: "propose_rows", args: { rows: ["x", "y"] } },
      { id: "fc_2", name: "note", args: {} },
    ]);
    expect(result.finishReason).toBe("tool_calls");
  });

  it("an incomplete response cut by max_output_tokens mid-call resolves with length and no error", async () => {
    fake().reply({
      chunks: [
        ev("response.output_item.added", { item: { type: "function_call", id: "fc_1", call_id: "c", name: "propose_rows" } }),
        ev("response.function_call_arguments.delta", { item_id: "fc_1", delta: '{"rows":["ab' }),
        ev("response.incomplete", { response: { incomplete_details: { reason: "max_output_tokens" }, usage: { input_tokens: 3 } } }),
      ],
    });
    const { events, result } = await run(client());
    expect(events.some((e) => e.type === "error")).toBe(false);
    expect(result).toMatchObject({
      toolCalls: [],
      partialToolCalls: [{ name: "propose_rows", rawArgs: '{"rows":["ab' }],
      finishReason: "length",
      usage: { inputTokens: 3, outputTokens: 0 },
    });
  });

  it.each([
    [[ev("response.refusal.delta", { delta: "I can't " }), ev("response.refusal.delta", { delta: "help." }), ev("response.completed", { response: {} })], "I can't help."],
    [[ev("response.incomplete", { response: { incomplete_details: { reason: "content_filter" } } })], ""],
  ])("a refusal resolves with refusal and its text", async (chunks, text) => {
    fake().reply({ chunks });
    const { result } = await run(client());
    expect(result).toMatchObject({ text, finishReason: "refusal" });
  });

  it("an incomplete response without a reason and without calls ends with stop", async () => {
    fake().reply({ chunks: [ev("response.output_text.delta", { delta: "a" }), ev("response.incomplete", { response: {} })] });
    expect((await run(client())).result.finishReason).toBe("stop");
  });

  it.each([
    [ev("response.failed", { response: { error: { code: "server_error", message: "The model failed" } } }), "The model failed"],
    [ev("response.failed", { response: {} }), "Provider error"],
    [ev("error", { message: "Bad request" }), "Bad request"],
    [ev("error", { error: { message: "Nested" } }), "Nested"],
    [ev("error"), "Provider error"],
  ])("%s ends the stream, not retryable", async (chunk, message) => {
    fake().reply({ chunks: [chunk, ev("response.output_text.delta", { delta: "never" })] });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "error", message, retryable: false },
      { type: "done", finishReason: "error" },
    ]);
    expect(result.text).toBe("");
  });
});
