import { describe, expect, it } from "vitest";
import { readSseEvents, SSE_EVENT_LIMIT } from "./sse";

const enc = new TextEncoder();

function body(chunks: (string | Uint8Array)[]): ReadableStream<Uint8Array> {
  const queue = chunks.map((c) => (typeof c === "string" ? enc.encode(c) : c));
  return new ReadableStream({
    pull(controller) {
      const next = queue.shift();
      if (next) controller.enqueue(next);
      else controller.close();
    },
  });
}

async function payloads(chunks: (string | Uint8Array)[], signal?: AbortSignal): Promise<string[]> {
  const out: string[] = [];
  for await (const p of readSseEvents(body(chunks), signal)) out.push(p);
  return out;
}

/** Every byte of the text as its own chunk. */
function bytewise(text: string): Uint8Array[] {
  return [...enc.encode(text)].map((b) => Uint8Array.of(b));
}

describe("readSseEvents", () => {
  it.each([
    ["one event", ["data: a\n\n"], ["a"]],
    ["two data lines with CR LF", ["data: a\r\ndata: b\r\n\r\n"], ["a\nb"]],
    ["no blank after the colon", ["data:x\n\n"], ["x"]],
    ["two blanks keep the second", ["data:  x\n\n"], [" x"]],
    ["events across chunk boundaries", ["da", "ta: o", "ne\n", "\ndata: two\n\nda", "ta: three\n\n"], ["one", "two", "three"]],
    ["a CR LF split between chunks", ["data: a\r", "\n\r", "\n"], ["a"]],
    ["comments, event, id and retry lines", [": keep-alive\nevent: delta\nid: 7\nretry: 10\ndata: x\n\n"], ["x"]],
    ["an empty line after non-data lines alone", ["event: ping\n\n: comment\n\ndata: y\n\n"], ["y"]],
    ["a last event without an empty line", ["data: a\n\ndata: last"], ["a", "last"]],
    ["a last data line ended by a line feed only", ["data: a\n"], ["a"]],
    ["a body ending after an event line", ["data: a\n\nevent: end\n"], ["a"]],
    ["an empty data line", ["data:\n\n"], [""]],
    ["payloads are not interpreted", ["data: [DONE]\n\ndata: {\"a\":1}\n\n"], ["[DONE]", '{"a":1}']],
  ])("%s", async (_name, chunks, expected) => {
    expect(await payloads(chunks)).toEqual(expected);
  });

  it("joins a multi-byte character split across chunks", async () => {
    const bytes = enc.encode("data: žluť 😀\n\n");
    expect(await payloads([bytes.subarray(0, 8), bytes.subarray(8, 17), bytes.subarray(17)])).toEqual(["žluť 😀"]);
  });

  it("reads one byte per chunk", async () => {
    const text = "data: první\r\ndata: druhý\r\n\r\n: c\n\ndata: {\"x\":\"ž\"}\n\ndata: end";
    expect(await payloads(bytewise(text))).toEqual(["první\ndruhý", '{"x":"ž"}', "end"]);
  });

  it("ends quietly when the signal is aborted between reads, and cancels the body", async () => {
    const controller = new AbortController();
    let cancelled = false;
    const stream = new ReadableStream<Uint8Array>({
      start(c) {
        c.enqueue(enc.encode("data: a\n\n"));
        c.enqueue(enc.encode("data: b\n\n"));
      },
      cancel() {
        cancelled = true;
      },
    });
    const out: string[] = [];
    for await (const p of readSseEvents(stream, controller.signal)) {
      out.push(p);
      controller.abort();
    }
    expect(out).toEqual(["a"]);
    expect(cancelled).toBe(true);
    expect(stream.locked).toBe(false);
  });

  it("releases the body when the consumer stops early", async () => {
    const stream = body(["data: a\n\ndata: b\n\n"]);
    for await (const _ of readSseEvents(stream)) break;
    expect(stream.locked).toBe(false);
  });

  it("passes a failed read on to the consumer", async () => {
    const stream = new ReadableStream<Uint8Array>({
      start(c) {
        c.enqueue(enc.encode("data: a\n\n"));
      },
      pull(c) {
        c.error(new Error("connection reset"));
      },
    });
    const out: string[] = [];
    await expect(
      (async () => {
        for await (const p of readSseEvents(stream)) out.push(p);
      })(),
    ).rejects.toThrow("connection reset");
    expect(out).toEqual(["a"]);
  });

  describe("the limit of one line or event", () => {
    /** A body of `head`, then `piece` without end; counts what was pulled. */
    function endless(head: string, piece: string) {
      const state = { pulled: 0, cancelled: false };
      let first = true;
      const stream = new ReadableStream<Uint8Array>({
        pull(c) {
          const chunk = enc.encode(first ? head : piece.repeat(Math.ceil(65536 / piece.length)));
          first = false;
          state.pulled += chunk.byteLength;
          c.enqueue(chunk);
        },
        cancel() {
          state.cancelled = true;
        },
      });
      return { stream, state };
    }

    it.each([
      ["a line that never ends", "data: ", "x"],
      ["an event whose lines never end it", "", "data: yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy\n"],
    ])("%s fails once past the limit and cancels the body", async (_name, head, piece) => {
      const { stream, state } = endless(head, piece);
      await expect(
        (async () => {
          for await (const _ of readSseEvents(stream)) expect.unreachable();
        })(),
      ).rejects.toThrow("a line of the reply is longer than 1 MB");
      expect(state.cancelled).toBe(true);
      expect(state.pulled).toBeLessThan(2 * SSE_EVENT_LIMIT);
    });

    it("lets an event of the limit's size through", async () => {
      const value = "z".repeat(SSE_EVENT_LIMIT);
      expect((await payloads([`data: ${value}\r\n\r\n`])).map((p) => p.length)).toEqual([SSE_EVENT_LIMIT]);
      expect((await payloads(["data: ", value.slice(1000), "\ndata:", value.slice(0, 999), "\n\n"])).map((p) => p.length)).toEqual([SSE_EVENT_LIMIT]);
    });
  });
});
