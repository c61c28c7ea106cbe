import { describe, expect, it } from "vitest";
import type { ChatRequest } from "../../host";
import { capabilities, clientConfig, IMAGE, KEY, PLAIN, run, sse, TOOL, useFakeProvider } from "./fake.testing";
import { GeminiClient, reduceSchema } from "./gemini";
import type { ProviderClientConfig } from "./stream";

const fake = useFakeProvider();
const client = (overrides: Partial<ProviderClientConfig> = {}) => new GeminiClient(clientConfig(fake(), { model: "gemini-x", ...overrides }));

const parts = (p: unknown[], extra: Record<string, unknown> = {}) => sse({ candidates: [{ content: { role: "model", parts: p }, ...extra }] });

async function sent(request: ChatRequest, overrides: Partial<ProviderClientConfig> = {}) {
  fake().reply({ chunks: [] });
  await run(client(overrides), request);
  return fake().requests[0]!;
}

describe("Gemini request", () => {
  it("posts a plain request with the key header and the members in order", async () => {
    const req = await sent({
      system: "Be brief.",
      messages: [
        { role: "user", parts: [{ type: "text", text: "Hi" }] },
        { role: "assistant", parts: [] },
      ],
      maxTokens: 50,
      temperature: 0.5,
    });
    expect(req.path).toBe("/v1/models/gemini-x:streamGenerateContent?alt=sse");
    expect(req.headers).toMatchObject({ "x-goog-api-key": KEY, accept: "text/event-stream" });
    expect(req.headers.authorization).toBeUndefined();
    expect(req.body).toBe(
      JSON.stringify({
        systemInstruction: { parts: [{ text: "Be brief." }] },
        contents: [
          { role: "user", parts: [{ text: "Hi" }] },
          { role: "model", parts: [{ text: "" }] },
        ],
        generationConfig: { maxOutputTokens: 50, temperature: 0.5 },
      }),
    );
  });

  it("percent-encodes the model id in the path", async () => {
    const req = await sent(PLAIN, { model: "tuned/my model" });
    expect(req.path).toBe("/v1/models/tuned%2Fmy%20model:streamGenerateContent?alt=sse");
  });

  it.each([
    ["high", capabilities({}), { thinkingBudget: 16384, includeThoughts: true }],
    ["low", capabilities({}), { thinkingBudget: 1024, includeThoughts: true }],
    ["medium", capabilities({}), { thinkingBudget: 4096, includeThoughts: true }],
    ["high", capabilities({ reasoning: false }), undefined],
    [undefined, capabilities({}), undefined],
  ] as const)("effort %s gives thinking config %j", async (effort, caps, thinking) => {
    const req = await sent({ ...PLAIN, ...(effort ? { effort } : {}) }, { capabilities: caps });
    expect(req.json.generationConfig.thinkingConfig).toEqual(thinking);
  });

  it("sends reduced tool schemas and no JSON output request with tools", async () => {
    const req = await sent({ ...PLAIN, tools: [TOOL], jsonMode: true });
    expect(req.json.generationConfig).toEqual({});
    expect(req.json.tools).toEqual([
      {
        functionDeclarations: [
          {
            name: "propose_rows",
            description: "Proposes rows.",
            parameters: {
              type: "object",
              properties: { finding: { type: "integer", nullable: true, minimum: 0 }, rows: { type: "array", items: { type: "string" } } },
              required: ["rows"],
            },
          },
        ],
      },
    ]);
    expect(req.body).not.toContain("additionalProperties");
  });

  it("asks for JSON output in JSON mode without tools", async () => {
    const req = await sent({ ...PLAIN, jsonMode: true });
    expect(req.json.generationConfig).toEqual({ responseMimeType: "application/json" });
  });

  it("sends an image as inline data", async () => {
    const req = await sent({ system: "", messages: [{ role: "user", parts: [{ type: "image", mime: "image/png", data: IMAGE }] }] });
    expect(req.json.contents).toEqual([{ role: "user", parts: [{ inlineData: { mimeType: "image/png", data: Buffer.from(IMAGE).toString("base64") } }] }]);
  });
});

describe("reduceSchema", () => {
  it("keeps member order, drops $schema deep inside and turns type lists into one type", () => {
    const reduced = reduceSchema({
      $schema: "x",
      type: "object",
      properties: { a: { type: ["null"] }, b: { anyOf: [{ type: ["string", "null"], additionalProperties: true }] } },
      description: "d",
    });
    expect(JSON.stringify(reduced)).toBe(
      JSON.stringify({
        type: "object",
        properties: { a: { type: "string", nullable: true }, b: { anyOf: [{ type: "string", nullable: true }] } },
        description: "d",
      }),
    );
  });
});

describe("Gemini stream", () => {
  it("separates thoughts from text, leaves them untrimmed and reports usage", async () => {
    fake().reply({
      chunks: [
        parts([{ text: "Weighing it. ", thought: true }]),
        parts([{ text: " Answer" }, { text: "" }]),
        parts([{ text: " here. " }], { finishReason: "STOP" }),
        sse({ usageMetadata: { promptTokenCount: 9, candidatesTokenCount: 4, totalTokenCount: 13 } }),
      ],
    });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "reasoning_delta", text: "Weighing it. " },
      { type: "text_delta", text: " Answer" },
      { type: "text_delta", text: " here. " },
      { type: "usage", usage: { inputTokens: 9, outputTokens: 4 } },
      { type: "done", finishReason: "stop" },
    ]);
    expect(result).toMatchObject({ text: " Answer here. ", reasoning: "Weighing it. ", usage: { inputTokens: 9, outputTokens: 4 } });
  });

  it("numbers two function calls and prefers tool_calls over MAX_TOKENS", async () => {
    fake().reply({
      chunks: [
        parts([{ functionCall: { name: "propose_rows", args: { rows: ["a"] } } }, { functionCall: { name: "note" } }], { finishReason: "MAX_TOKENS" }),
      ],
    });
    const { events, result } = await run(client());
    expect(events).toEqual([
      { type: "tool_call_delta", index: 0, name: "propose_rows", argsChars: 14 },
      { type: "tool_call", call: { id: "call_0", name: "propose_rows", args: { rows: ["a"] } } },
      { type: "tool_call_delta", index: 1, name: "note", argsChars: 2 },
      { type: "tool_call", call: { id: "call_1", name: "note", args: {} } },
      { type: "done", finishReason: "tool_calls" },
    ]);
    expect(result.toolCalls.map((c) => c.id)).toEqual(["call_0", "call_1"]);
    expect(result.partialToolCalls).toBeUndefined();
  });

  it.each([
    ["MAX_TOKENS", "length"],
    ["SAFETY", "refusal"],
    ["RECITATION", "refusal"],
    ["PROHIBITED_CONTENT", "refusal"],
    ["OTHER", "stop"],
  ])("finish reason %s resolves with %s", async (finishReason, reason) => {
    fake().reply({ chunks: [parts([{ text: "x" }], { finishReason })] });
    expect((await run(client())).result.finishReason).toBe(reason);
  });

  it.each([
    [{ error: { code: 400, message: "API key not valid", status: "INVALID_ARGUMENT" } }, "API key not valid"],
    [{ error: {} }, "Provider error"],
    [{ promptFeedback: { blockReason: "SAFETY" } }, "Blocked: SAFETY"],
  ])("%j ends the stream, not retryable", async (payload, message) => {
    fake().reply({ chunks: [sse(payload), parts([{ text: "never" }])] });
    const { events } = await run(client());
    expect(events).toEqual([
      { type: "error", message, retryable: false },
      { type: "done", finishReason: "error" },
    ]);
  });
});
