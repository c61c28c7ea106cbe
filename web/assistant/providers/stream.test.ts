// The common stream procedure, for each of the three wires.
import { describe, expect, it } from "vitest";
import type { ProviderClient } from "../../host";
import { ChatCompletionsClient } from "./chatCompletions";
import { clientConfig, KEY, run, sse, useFakeProvider, type FakeProvider } from "./fake.testing";
import { GeminiClient } from "./gemini";
import { ResponsesClient } from "./responses";

const fake = useFakeProvider();

interface Wire {
  name: string;
  client(fake: FakeProvider): ProviderClient;
  /** A payload carrying the text. */
  text(t: string): string;
  /** The provider's error inside the stream. */
  error(message: string): string;
  /** The ways the wire marks the end of a reply. */
  ends: string[];
}

const DONE = "data: [DONE]\n\n";
const MB = 1024 * 1024;

const WIRES: Wire[] = [
  {
    name: "Chat Completions",
    client: (f) => new ChatCompletionsClient(clientConfig(f)),
    text: (t) => sse({ choices: [{ delta: { content: t } }] }),
    error: (message) => sse({ error: { message } }),
    ends: [DONE, sse({ choices: [{ delta: {}, finish_reason: "stop" }] })],
  },
  {
    name: "Gemini",
    client: (f) => new GeminiClient(clientConfig(f)),
    text: (t) => sse({ candidates: [{ content: { parts: [{ text: t }] } }] }),
    error: (message) => sse({ error: { message } }),
    ends: [sse({ candidates: [{ finishReason: "STOP" }] })],
  },
  {
    name: "Responses",
    client: (f) => new ResponsesClient(clientConfig(f)),
    text: (t) => sse({ type: "response.output_text.delta", delta: t }),
    error: (message) => sse({ type: "error", message }),
    ends: [DONE, sse({ type: "response.completed", response: {} }), sse({ type: "response.incomplete", response: {} })],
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

  it.each([
    ["lines that do not parse", ["data: {broken\n\n", ": ping\n\n", "data: <html>\n\n"]],
    ["nothing", []],
    ["only [DONE]", [DONE]],
  ])("a reply of %s without a finish mark is a retryable failure: it ended without an answer", async (_name, chunks) => {
    fake().reply({ chunks });
    const { events, result } = await run(wire.client(fake()));
    expect(events).toEqual([
      { type: "error", message: "The reply from Fake · m-1 ended without an answer.", retryable: true },
      { type: "done", finishReason: "error" },
    ]);
    expect(result.finishReason).toBe("error");
  });

  it("a finish mark alone, or text with an end mark, is a reply", async () => {
    for (const chunks of [...wire.ends.filter((end) => end !== DONE).map((end) => [end]), ...wire.ends.map((end) => [wire.text("Hi"), end])]) {
      fake().reply({ chunks });
      const { events, result } = await run(wire.client(fake()));
      expect(events.filter((e) => e.type === "error"), chunks.join("")).toEqual([]);
      expect(result.finishReason).toBe("stop");
    }
  });

  it("text that closes without an end mark, after lines that do not parse, is kept with a retryable cut-off error", async () => {
    fake().reply({ chunks: [wire.text("Working"), wire.text(" on it"), "data: {\"choi\u0000 garbage\n\n", 'data: {"choices":[{"del'] });
    const { events, result } = await run(wire.client(fake()));
    expect(events).toEqual([
      { type: "text_delta", text: "Working" },
      { type: "text_delta", text: " on it" },
      { type: "error", message: "The reply from Fake · m-1 was cut off before its end.", retryable: true },
      { type: "done", finishReason: "error" },
    ]);
    expect(result).toMatchObject({ text: "Working on it", finishReason: "error" });
  });

  it.each([
    ["an HTTP error", { status: 401, json: { error: { message: `Incorrect API key provided: ${KEY}.` } } }],
    ["an error in the stream, with the key elided", { chunks: [wire.error(`Incorrect API key provided: ${KEY.slice(0, 5)}…${KEY.slice(-3)}.`)] }],
    ["an error in the stream naming the header", { chunks: [wire.error(`Header "Bearer ${KEY}" refused.`)] }],
  ])("%s that echoes the key reaches the caller without it", async (_name, reply) => {
    fake().reply(reply);
    const { events } = await run(wire.client(fake()));
    const error = events.find((e) => e.type === "error") as { message: string };
    expect(error.message).toMatch(/\[key hidden\]/);
    expect(error.message).not.toContain(KEY.slice(3, 8));
  });

  it("a reply that never ends is stopped past its limit, keeping what came, and the connection is closed", async () => {
    const piece = "a".repeat(300_000);
    fake().reply({ chunks: Array.from({ length: 12 }, () => wire.text(piece)), hold: true });
    const { events, result } = await run(wire.client(fake()));
    const texts = events.filter((e) => e.type === "text_delta");
    expect(texts).toHaveLength(4);
    expect(events.slice(texts.length)).toEqual([
      { type: "error", message: "The reply from Fake · m-1 was stopped: it is longer than 1 MB.", retryable: false },
      { type: "done", finishReason: "error" },
    ]);
    expect(result).toMatchObject({ text: piece.repeat(4), finishReason: "error" });
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
  });

  it("a reply that never ends in tiny pieces is stopped past its limit of pieces, keeping what came", async () => {
    const batch = wire.text("a").repeat(1000);
    fake().reply({ chunks: Array.from({ length: 250 }, () => batch), hold: true, gapMs: 0 });
    const { events, result } = await run(wire.client(fake()));
    expect(events.at(-2)).toEqual({ type: "error", message: "The reply from Fake · m-1 was stopped: it came in more than 200,000 pieces.", retryable: false });
    expect(result).toMatchObject({ text: "a".repeat(200_000), finishReason: "error" });
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
  });

  it("an error detail cut at its limit inside the key keeps no piece of it", async () => {
    const before = "x".repeat(294) + " ";
    fake().reply({ status: 500, body: before + KEY + " and more" });
    const { events } = await run(wire.client(fake()));
    expect(events[0]).toEqual({ type: "error", message: `HTTP 500: ${before}[key hidden]`, retryable: true });
  });

  it("reads no more of a huge error body than its detail needs", async () => {
    fake().reply({ status: 500, fill: { bytes: 200 * MB, length: false } });
    const { events } = await run(wire.client(fake()));
    expect(events[0]).toEqual({ type: "error", message: "HTTP 500: " + "x".repeat(300), retryable: true });
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
    expect(req.bytesSent).toBeLessThan(32 * MB);
  });

  it("a line longer than the limit ends the reply as a stream error, and reading stops", async () => {
    fake().reply({ fill: { bytes: 200 * MB, head: "data: ", length: false }, headers: { "content-type": "text/event-stream" } });
    const { events, result } = await run(wire.client(fake()));
    expect(events).toEqual([
      { type: "error", message: "Stream error: a line of the reply is longer than 1 MB", retryable: true },
      { type: "done", finishReason: "error" },
    ]);
    expect(result.text).toBe("");
    const req = fake().requests[0]!;
    await req.closed;
    expect(req.abortedByClient).toBe(true);
    expect(req.bytesSent).toBeLessThan(32 * MB);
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
