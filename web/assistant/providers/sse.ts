// Server-sent events: turns a response body into the data payload of each
// event as soon as the event ends. The payloads are not interpreted here.

import { formatMessage } from "../../i18n";

/**
 * The most one event (and so one line) may hold, in characters: far above what
 * a reply of the largest token limit sends in one event, and a bound on what a
 * provider that never ends its line can make the page hold.
 */
export const SSE_EVENT_LIMIT = 1024 * 1024;

function tooLarge(): Error {
  return new Error(
    formatMessage("assistant.error.lineTooLong", "a line of the reply is longer than {size} MB", { size: SSE_EVENT_LIMIT / (1024 * 1024) }),
  );
}

/**
 * Yields one text per event: its data lines joined with line feeds. Ends
 * quietly when the signal is found aborted between reads; a read that fails
 * (an abort while it is pending among others) throws to the consumer, and so
 * does an event or a line longer than the limit, whose body is then cancelled.
 */
export async function* readSseEvents(body: ReadableStream<Uint8Array>, signal?: AbortSignal): AsyncGenerator<string> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  // Text after the last line feed: it holds no line feed, so only new text is
  // ever searched and one-byte chunks cost no more per event than large ones.
  let rest = "";
  let data: string[] = [];
  let size = 0;
  let exhausted = false;

  // Adds one complete line to the event; true when it ended an event with data.
  const takeLine = (raw: string): boolean => {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    if (line === "") return data.length > 0;
    if (line.startsWith("data:")) {
      const value = line.charCodeAt(5) === 32 ? line.slice(6) : line.slice(5);
      size += value.length + (data.length > 0 ? 1 : 0);
      if (size > SSE_EVENT_LIMIT) throw tooLarge();
      data.push(value);
    }
    // "event:", "id:", "retry:" and ":" comment lines carry nothing we use.
    return false;
  };
  const takeEvent = (): string => {
    const payload = data.join("\n");
    data = [];
    size = 0;
    return payload;
  };

  try {
    for (;;) {
      if (signal?.aborted) return;
      const { value, done } = await reader.read();
      if (done) break;
      const chunk = decoder.decode(value, { stream: true });
      let lf = chunk.indexOf("\n");
      if (lf === -1) {
        rest += chunk;
        // Room for the field name and the line end around the largest value.
        if (rest.length > SSE_EVENT_LIMIT + 8) throw tooLarge();
        continue;
      }
      if (takeLine(rest + chunk.slice(0, lf))) yield takeEvent();
      let start = lf + 1;
      while ((lf = chunk.indexOf("\n", start)) !== -1) {
        if (takeLine(chunk.slice(start, lf))) yield takeEvent();
        start = lf + 1;
      }
      rest = chunk.slice(start);
    }
    exhausted = true;
    const last = (rest + decoder.decode()).replace(/\r$/, "");
    if (last.startsWith("data:")) takeLine(last);
    if (data.length > 0) yield takeEvent();
  } finally {
    // A body left unread would keep its connection open until collected.
    if (!exhausted) reader.cancel().catch(() => {});
    reader.releaseLock();
  }
}
