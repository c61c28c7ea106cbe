import { describe, expect, it } from "vitest";
import { ERROR_BODY_LIMIT, providerErrorFromResponse } from "./errors";
import { ThinkTagSplitter } from "./thinkTags";

describe("providerErrorFromResponse", () => {
  const long = "x".repeat(400);
  it.each([
    [401, JSON.stringify({ error: "Invalid key" }), "HTTP 401: Invalid key", false],
    [429, JSON.stringify({ error: { message: "Slow down", type: "rate_limit" } }), "HTTP 429: Slow down", true],
    [400, JSON.stringify({ message: "Bad model" }), "HTTP 400: Bad model", false],
    [404, JSON.stringify({ detail: "nope" }), 'HTTP 404: {"detail":"nope"}', false],
    [500, "", "HTTP 500", true],
    [502, "<html>Bad gateway</html>", "HTTP 502: <html>Bad gateway</html>", true],
    [503, long, "HTTP 503: " + "x".repeat(300), true],
    [408, "", "HTTP 408", true],
    [409, "", "HTTP 409", true],
    [403, "null", "HTTP 403: null", false],
  ])("status %i, body %j", async (status, text, message, retryable) => {
    const error = await providerErrorFromResponse(new Response(text, { status }));
    expect(error).toMatchObject({ message, status, retryable });
  });

  it("reads only the start of an endless body, then cancels it", async () => {
    let pulled = 0;
    let cancelled = false;
    const endless = new ReadableStream<Uint8Array>({
      pull(c) {
        const chunk = new TextEncoder().encode("é".repeat(32 * 1024)); // 64 KiB
        pulled += chunk.byteLength;
        c.enqueue(chunk);
      },
      cancel() {
        cancelled = true;
      },
    });
    const error = await providerErrorFromResponse(new Response(endless, { status: 502 }));
    expect(error.message).toBe("HTTP 502: " + "é".repeat(300));
    expect(cancelled).toBe(true);
    expect(pulled).toBeLessThanOrEqual(ERROR_BODY_LIMIT + 2 * 64 * 1024);
  });

  it("gives the start of a long body that tells its length", async () => {
    const page = "<html>" + "y".repeat(20000) + "</html>";
    const response = new Response(page, { status: 502, headers: { "content-length": String(page.length) } });
    expect((await providerErrorFromResponse(response)).message).toBe("HTTP 502: " + page.slice(0, 300));
  });

  it("leaves the detail empty when the body cannot be read", async () => {
    const body = new ReadableStream({
      pull(c) {
        c.error(new Error("gone"));
      },
    });
    expect((await providerErrorFromResponse(new Response(body, { status: 500 }))).message).toBe("HTTP 500");
  });
});

describe("ThinkTagSplitter", () => {
  /** Feeds the chunks, then flushes; returns what came out as text and reasoning. */
  function split(chunks: string[]) {
    const s = new ThinkTagSplitter();
    let text = "";
    let reasoning = "";
    for (const part of [...chunks.map((c) => s.push(c)), s.flush()]) {
      text += part.text;
      reasoning += part.reasoning;
    }
    return { text, reasoning };
  }

  it.each([
    ["plain text", ["Hello"], "Hello", ""],
    ["a whole block", ["<think>plan\n</think>\n\nAnswer."], "Answer.", "plan\n"],
    ["tags split across chunks", ["<thi", "nk>pl", "an</th", "ink>\n\nAns", "wer."], "Answer.", "plan"],
    ["whitespace without a line feed stays", ["<think>a</think>  b"], "  b", "a"],
    ["only the run up to the last line feed goes", ["<think>a</think>\n \n  b"], "  b", "a"],
    ["a break arriving in a later chunk stays", ["<think>a</think>", "\nb"], "\nb", "a"],
    ["a lone < at the end comes out at the flush", ["x <"], "x <", ""],
    ["text held back inside a block is reasoning", ["<think>abc</thi"], "", "abc</thi"],
    ["a stray closing tag is text", ["a</think>b"], "a</think>b", ""],
    ["an opening tag inside a block is reasoning", ["<think>a<think>b</think>c"], "c", "a<think>b"],
    ["text before the block", ["Sure. <think>hm</think>\nOK"], "Sure. OK", "hm"],
  ])("%s", (_name, chunks, text, reasoning) => {
    expect(split(chunks)).toEqual({ text, reasoning });
  });

  it("holds back the first letters of a tag until the next chunk", () => {
    const s = new ThinkTagSplitter();
    expect(s.push("Hi <thi")).toEqual({ text: "Hi ", reasoning: "" });
    expect(s.pending).toBe("<thi");
    expect(s.push("nk>why")).toEqual({ text: "", reasoning: "why" });
    expect(s.inside).toBe(true);
  });
});
