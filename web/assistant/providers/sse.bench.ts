import { bench, describe } from "vitest";
import { readSseEvents } from "./sse";

// One Chat Completions delta per event, as a provider streams them.
function eventBytes(count: number): Uint8Array {
  let text = "";
  for (let i = 0; i < count; i++) text += `data: {"choices":[{"index":0,"delta":{"content":"slovo ${i} "}}]}\n\n`;
  return new TextEncoder().encode(text);
}

function body(bytes: Uint8Array, chunk: number): ReadableStream<Uint8Array> {
  let at = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      controller.enqueue(bytes.subarray(at, at + chunk));
      at += chunk;
    },
  });
}

async function readAll(bytes: Uint8Array, chunk: number): Promise<number> {
  let n = 0;
  for await (const _ of readSseEvents(body(bytes, chunk))) n++;
  return n;
}

const large = eventBytes(200_000);
describe(`SSE: 200,000 events (${(large.length / 1e6).toFixed(1)} MB) in 64 KB chunks (goal < 1 s)`, () => {
  bench("readSseEvents, 64 KB chunks", async () => {
    await readAll(large, 65536);
  }, { time: 0, iterations: 5 });
});

// Time per event must not grow with the stream's length at one byte per chunk.
// Per event = mean / events. The plain reads of the same chunks show what the
// stream machinery itself costs; the reader's own share is the difference.
describe("SSE: one byte per chunk (goal: time per event flat from 1,000 to 100,000 events)", () => {
  for (const count of [1_000, 10_000, 100_000]) {
    const bytes = eventBytes(count);
    const options = { time: 0, iterations: count >= 100_000 ? 2 : 5, warmupIterations: 1 };
    bench(`readSseEvents, 1-byte chunks, ${count.toLocaleString("en")} events`, async () => {
      await readAll(bytes, 1);
    }, options);
    bench(`plain reads, 1-byte chunks, ${count.toLocaleString("en")} events`, async () => {
      const reader = body(bytes, 1).getReader();
      while (!(await reader.read()).done);
    }, options);
  }
});
