// The common stream procedure, for each of the three wires.
import { describe, expect, it } from "vitest";
import type { ProviderClient } from "../../host";
import { ChatCompletionsClient } from "./chatCompletions";
import { clientConfig, run, sse, useFakeProvider, type FakeProvider } from "./fake.testutil";
import { GeminiClient } from "./gemini";
import { ResponsesClient } from "./responses";

const fake = useFakeProvider();

interface Wire {
  name: string;
  client(fake: FakeProvider): ProviderClient;
  /** A payload carrying the text. */
  text(t: string): string;
}

const WIRES: Wire[] = [
  {
    name: "Chat Completions",
    client: (f) => new ChatCompletionsClient(clientConfig(f)),
    text: (t) => sse({ choices: [{ delta: { content: t } }] }),
  },
  {
    name: "Gemini",
    client: (f) => new GeminiClient(clientConfig(f)),
    text: (t) => sse({ candidates: [{ content: { parts: [{ text: t }] } }] }),
  },
  {
    name: "Responses",
    client: (f) => new ResponsesClient(clientConfig(f)),
    text: (t) => sse({ type: "response.output_text.delta", delta: t }),
  },
];

describe.each(WIRES)("$name", (wire) => {
  it.each([
    [429, { error: { message: "Rate limit reached", type: "requests" } }, "HTTP 429: Rate limit reached", true],
    [401, { error: "Invalid API key" }, "HTTP 401: Invalid API key", false],
    [500, undefined, "HTTP 500", true],
  ])("HTTP %i fails with its message, retryable: %s", async (status, json, message, retryable) => {
    fake().reply(json ? { status, json } : { status });
    const { events, result } = await run(wire.client(fake()));
    expect(events).toEqual([
      { type: "error", message, retryable },
      { type: "done", finishReason: "error" },
    ]);
    expect(result).toEqual({ text: "", toolCalls: [], finishReason: "error", model: "m-1" });
  });

  it("a connection dropped before the answer is a retryable network error", async () => {
    fake().reply({ drop: "before-headers" });
    const { events, result } = await run(wire.client(fake()));
    expect(events).toHaveLength(2);
    expect(events[0]).toMatchObject({ type: "error", retryable: true });
    expect((events[0] as { message: string }).message).toMatch(/^Network error: ./);
    expect(result.finishReason).toBe("error");
  });

  it("a connection dropped mid-stream is a retryable stream error and keeps what arrived", async () => {
    fake().reply({ chunks: [wire.text("Half")], drop: "after-chunks" });
    const { events, result } = await run(wire.client(fake()));
    expect(events[0]).toEqual({ type: "text_delta", text: "Half" });
    expect(events[1]).toMatchObject({ type: "error", retryable: true });
    expect((events[1] as { message: string }).message).toMatch(/^Stream error: ./);
    expect(result).toMatchObject({ text: "Half", finishReason: "error" });
  });

  /** Streams a held reply of the chunks, aborting as `onEvent` decides. */
  async function streamAborted(chunks: string[], abortOn: (abort: () => void) => void) {
    fake().reply({ chunks, hold: true });
    const controller = new AbortController();
    const events: unknown[] = [];
    const result = await wire.client(fake()).stream(
      { system: "", messages: [] },
      (e) => {
        events.push(e);
        abortOn(() => controller.abort());
      },
      controller.signal,
    );
    return { events, result };
  }

  it("an abort while a read is pending resolves with what arrived, reports nothing, and closes the connection", async () => {
    const { events, result } = await streamAborted([wire.text("Hello")], (abort) => setTimeout(abort, 20));
    expect(events).toEqual([{ type: "text_delta", text: "Hello" }]);
    expect(result).toMatchObject({ text: "Hello", finishReason: "stop" });
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
  });

  it("an abort noticed between reads ends the payloads and finishes as usual", async () => {
    const { events, result } = await streamAborted([wire.text("One")], (abort) => abort());
    expect(events).toEqual([
      { type: "text_delta", text: "One" },
      { type: "done", finishReason: "stop" },
    ]);
    expect(result).toMatchObject({ text: "One", finishReason: "stop" });
  });

  it("an abort before sending reports nothing", async () => {
    const { events, result } = await run(wire.client(fake()), { system: "", messages: [] }, AbortSignal.abort());
    expect(events).toEqual([]);
    expect(result).toMatchObject({ text: "", finishReason: "stop" });
  });
});
