// A language-model provider on the loopback interface, for tests and
// benchmarks: it records every request (method, path, headers, body) and
// answers each with the next scripted reply — a JSON or plain body with any
// status, or a list of chunks streamed as server-sent events, optionally held
// open for the test to write more, or cut off by dropping the connection, or
// a body of any size made as it is sent (to see where a reader stops).
//
//   const fake = await startFakeProvider();
//   fake.reply({ chunks: [sse({ choices: [...] }), "data: [DONE]\n\n"] });
//   ...client POSTs to fake.url + "/v1/chat/completions"...
//   fake.requests[0].headers.authorization, fake.requests[0].json
//   await fake.close();
//
// Written from the wire formats alone; it shares no code with the clients.
import { createServer } from "node:http";

/** One server-sent event carrying the payload (JSON unless it is a text). */
export function sse(payload) {
  return `data: ${typeof payload === "string" ? payload : JSON.stringify(payload)}\n\n`;
}

/** The UTF-8 bytes of `text` cut at the given byte offsets. */
export function splitBytes(text, ...offsets) {
  const bytes = Buffer.from(text, "utf8");
  const pieces = [];
  let start = 0;
  for (const at of [...offsets, bytes.length]) {
    pieces.push(bytes.subarray(start, at));
    start = at;
  }
  return pieces;
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));

class FakeProvider {
  #server;
  #replies = [];
  #waiters = [];
  /** Every request received, in order. */
  requests = [];
  url = "";

  constructor(server) {
    this.#server = server;
    server.on("request", (req, res) => this.#handle(req, res));
    const { port } = server.address();
    this.port = port;
    this.url = `http://127.0.0.1:${port}`;
  }

  /** Queues replies; each request takes the next one (404 when none is left). */
  reply(...replies) {
    this.#replies.push(...replies);
    return this;
  }

  /** The next request to arrive. */
  nextRequest(timeoutMs = 10000) {
    return this.request(this.requests.length, timeoutMs);
  }

  /** Resolves with request number `index` once it has arrived. */
  request(index, timeoutMs = 10000) {
    if (this.requests[index]) return Promise.resolve(this.requests[index]);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`fake provider: no request #${index} within ${timeoutMs} ms`)), timeoutMs);
      this.#waiters.push({ index, resolve: (r) => (clearTimeout(timer), resolve(r)) });
    });
  }

  /** Forgets recorded requests and unused replies. */
  reset() {
    this.requests = [];
    this.#replies = [];
  }

  async close() {
    this.#server.closeAllConnections();
    await new Promise((r) => this.#server.close(() => r()));
  }

  async #handle(req, res) {
    const parts = [];
    for await (const part of req) parts.push(part);
    const body = Buffer.concat(parts).toString("utf8");
    let json;
    try {
      json = body ? JSON.parse(body) : undefined;
    } catch {
      json = undefined;
    }
    let markClosed;
    const record = {
      method: req.method,
      path: req.url,
      headers: { ...req.headers },
      body,
      json,
      /** True once the client dropped the connection before the reply ended. */
      abortedByClient: false,
      /** Resolves when the reply's connection is gone or the reply ended. */
      closed: new Promise((r) => (markClosed = r)),
      /** Writes a further chunk to a held reply; resolves once it is handed to the system. */
      write: (chunk) => new Promise((r) => res.write(chunk, () => r())),
      /** Ends a held reply. */
      end: () => res.end(),
      /** Bytes of a `fill` body handed to the connection so far. */
      bytesSent: 0,
    };
    res.on("close", () => {
      if (!res.writableFinished) record.abortedByClient = true;
      markClosed();
    });
    this.requests.push(record);
    for (const w of this.#waiters.filter((w) => this.requests[w.index])) {
      this.#waiters.splice(this.#waiters.indexOf(w), 1);
      w.resolve(this.requests[w.index]);
    }

    const reply = this.#replies.shift() ?? { status: 404, json: { error: { message: `no scripted reply for ${req.method} ${req.url}` } } };
    if (reply.drop === "before-headers") {
      req.socket.destroy();
      return;
    }
    const status = reply.status ?? 200;
    if (reply.fill) {
      const { bytes, head = "", byte = "x", length = true } = reply.fill;
      res.writeHead(status, { "content-type": "text/plain", ...(length ? { "content-length": String(bytes) } : {}), ...reply.headers });
      const block = Buffer.alloc(64 * 1024, byte);
      let left = bytes;
      const send = (piece) => {
        left -= piece.length;
        record.bytesSent += piece.length;
        // Waits while the reader does not take more, so what is sent is what it read.
        if (res.write(piece)) return Promise.resolve();
        return new Promise((resolve) => {
          const go = () => {
            res.off("drain", go).off("close", go);
            resolve();
          };
          res.on("drain", go).on("close", go);
        });
      };
      if (head) await send(Buffer.from(head, "utf8").subarray(0, left));
      while (left > 0 && !res.destroyed) await send(block.subarray(0, Math.min(left, block.length)));
      if (!res.destroyed) res.end();
      return;
    }
    if (reply.chunks) {
      res.writeHead(status, { "content-type": "text/event-stream", "cache-control": "no-cache", ...reply.headers });
      res.flushHeaders();
      for (const chunk of reply.chunks) {
        if (res.destroyed) return;
        await record.write(chunk);
        // Separate writes, so the client sees separate chunks.
        await wait(reply.gapMs ?? 2);
      }
      if (reply.drop === "after-chunks") req.socket.destroy();
      else if (!reply.hold) res.end();
      return;
    }
    if (reply.json !== undefined) {
      res.writeHead(status, { "content-type": "application/json", ...reply.headers });
      res.end(JSON.stringify(reply.json));
      return;
    }
    res.writeHead(status, { "content-type": "text/plain", ...reply.headers });
    res.end(reply.body ?? "");
  }
}

/** Starts a fake provider on 127.0.0.1 and a free port. */
export async function startFakeProvider() {
  const server = createServer();
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  return new FakeProvider(server);
}
