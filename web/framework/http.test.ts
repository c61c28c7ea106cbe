import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: { cmd: string; args: Record<string, unknown> }[] = [];
let handler: (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

vi.mock("./core", () => ({
  invoke: (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push({ cmd, args });
    return handler(cmd, args);
  },
}));

import { fetch } from "./http";

const enc = new TextEncoder();
const dec = new TextDecoder();

interface Deferred<T> {
  promise: Promise<T>;
  resolve(v: T): void;
  reject(e: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const HEAD = {
  rid: 7,
  status: 200,
  statusText: "OK",
  url: "https://api.test/v1/chat",
  headers: [
    ["Content-Type", "text/event-stream"],
    ["X-Request-Id", "r1"],
  ],
};

/** A host whose body reads are answered from a queue of deferreds the test settles. */
function fakeHost(overrides: Partial<Record<string, (args: Record<string, unknown>) => Promise<unknown>>> = {}) {
  const reads: Deferred<unknown>[] = [];
  handler = (cmd, args) => {
    const name = cmd.replace("plugin:http|", "");
    const o = overrides[name];
    if (o) return o(args);
    switch (name) {
      case "fetch":
        return Promise.resolve(7);
      case "fetch_send":
        return Promise.resolve(HEAD);
      case "fetch_read_body": {
        const d = deferred<unknown>();
        reads.push(d);
        return d.promise;
      }
      default:
        return Promise.resolve(null);
    }
  };
  return {
    reads,
    chunk(i: number, text: string) {
      reads[i]!.resolve({ done: false, data: enc.encode(text) });
    },
    end(i: number) {
      reads[i]!.resolve({ done: true });
    },
  };
}

const commands = () => calls.map((c) => c.cmd.replace("plugin:http|", ""));
const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  calls.length = 0;
});

describe("fetch through the host", () => {
  it("sends the request and streams the body chunk by chunk, reading only on demand", async () => {
    const host = fakeHost();
    const response = await fetch("https://api.test/v1/chat", {
      method: "post",
      headers: { "x-api-key": "k", accept: "text/event-stream" },
      body: JSON.stringify({ q: "é" }),
    });

    const sent = calls[0]!.args;
    expect(sent.method).toBe("POST");
    expect(sent.url).toBe("https://api.test/v1/chat");
    expect(sent.headers).toEqual(
      expect.arrayContaining([
        ["x-api-key", "k"],
        ["accept", "text/event-stream"],
        ["content-type", "text/plain;charset=UTF-8"],
      ]),
    );
    expect(dec.decode(sent.body as Uint8Array)).toBe('{"q":"é"}');
    expect(calls[1]).toEqual({ cmd: "plugin:http|fetch_send", args: { rid: 7 } });

    expect(response.status).toBe(200);
    expect(response.ok).toBe(true);
    expect(response.statusText).toBe("OK");
    expect(response.url).toBe("https://api.test/v1/chat");
    expect(response.headers.get("content-type")).toBe("text/event-stream");
    expect(response.headers.get("x-request-id")).toBe("r1");

    await flush();
    expect(host.reads).toHaveLength(0); // nothing read before the page asks

    const reader = response.body!.getReader();
    const first = reader.read();
    await flush();
    host.chunk(0, "data: a\n\n");
    expect(dec.decode((await first).value)).toBe("data: a\n\n");
    expect(host.reads).toHaveLength(1); // the next chunk is not being read yet

    const second = reader.read();
    await flush();
    host.chunk(1, "data: b\n\n");
    expect(dec.decode((await second).value)).toBe("data: b\n\n");

    const last = reader.read();
    await flush();
    host.end(2);
    expect((await last).done).toBe(true);
    expect(commands()).not.toContain("fetch_cancel_body");
  });

  it("takes a Request's method, headers and bytes", async () => {
    fakeHost();
    const request = new Request("https://api.test/upload", {
      method: "PUT",
      headers: { "content-type": "application/octet-stream" },
      body: new Uint8Array([0, 255, 1]),
    });
    await fetch(request);
    const sent = calls[0]!.args;
    expect(sent.method).toBe("PUT");
    expect(sent.headers).toEqual([["content-type", "application/octet-stream"]]);
    expect([...(sent.body as Uint8Array)]).toEqual([0, 255, 1]);
  });

  it("answers a null body for statuses that have none and frees the host's request", async () => {
    fakeHost({ fetch_send: async () => ({ ...HEAD, status: 204, statusText: "No Content", headers: [] }) });
    const response = await fetch("https://api.test/x", { method: "DELETE" });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    expect(calls.at(-1)).toEqual({ cmd: "plugin:http|fetch_cancel_body", args: { rid: 7 } });
  });

  it.each([
    ["refused before sending", { fetch: () => Promise.reject("url not allowed on the configured scope: http://x.test/") }, "url not allowed on the configured scope: http://x.test/"],
    ["failed while sending", { fetch_send: () => Promise.reject("Could not connect to api.test: Connection refused") }, "Could not connect to api.test: Connection refused"],
  ])("rejects with a TypeError carrying the host's text when %s", async (_, overrides, text) => {
    fakeHost(overrides);
    const failure = await fetch("http://x.test/").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
    expect((failure as Error).message).toBe(text);
  });

  it("errors the body stream with the host's text when a read fails", async () => {
    const host = fakeHost();
    const reader = (await fetch("https://api.test/")).body!.getReader();
    const read = reader.read();
    await flush();
    host.reads[0]!.reject("Connection reset by peer");
    const failure = await read.catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(TypeError);
    expect((failure as Error).message).toBe("Connection reset by peer");
  });

  it("cancels the host's request when the reader cancels the body", async () => {
    fakeHost();
    const response = await fetch("https://api.test/");
    await response.body!.cancel();
    expect(calls.at(-1)).toEqual({ cmd: "plugin:http|fetch_cancel_body", args: { rid: 7 } });
  });
});

describe("fetch and an AbortSignal", () => {
  it("rejects at once for a signal that is already aborted, calling nothing", async () => {
    fakeHost();
    const failure = await fetch("https://api.test/", { signal: AbortSignal.abort() }).catch((e: unknown) => e);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(calls).toHaveLength(0);
  });

  it("cancels the request and rejects with an AbortError while waiting for the headers", async () => {
    const send = deferred<unknown>();
    fakeHost({
      fetch_send: () => send.promise,
      fetch_cancel: async () => {
        send.reject("Request cancelled");
        return null;
      },
    });
    const controller = new AbortController();
    const pending = fetch("https://api.test/", { signal: controller.signal }).catch((e: unknown) => e);
    await flush();
    controller.abort();
    const failure = await pending;
    expect(failure).toBeInstanceOf(DOMException);
    expect((failure as DOMException).name).toBe("AbortError");
    expect(calls.at(-1)).toEqual({ cmd: "plugin:http|fetch_cancel", args: { rid: 7 } });
  });

  it("cancels the body and errors the stream with an AbortError during a pending read", async () => {
    const host = fakeHost({
      fetch_cancel_body: async () => {
        host.reads.at(-1)?.reject("Request cancelled");
        return null;
      },
    });
    const controller = new AbortController();
    const reader = (await fetch("https://api.test/", { signal: controller.signal })).body!.getReader();
    const first = reader.read();
    await flush();
    host.chunk(0, "part");
    expect(dec.decode((await first).value)).toBe("part");

    const second = reader.read().catch((e: unknown) => e);
    await flush();
    controller.abort();
    expect(((await second) as DOMException).name).toBe("AbortError");
    expect(commands().filter((c) => c.startsWith("fetch_cancel"))).toEqual(["fetch_cancel_body"]);
  });

  it("passes on a reason given to abort, and an abort after the end changes nothing", async () => {
    const controller = new AbortController();
    fakeHost({ fetch_send: () => new Promise(() => {}) });
    const pending = fetch("https://api.test/", { signal: controller.signal }).catch((e: unknown) => e);
    await flush();
    const reason = new Error("timed out");
    controller.abort(reason);
    expect(await pending).toBe(reason);

    calls.length = 0;
    const host = fakeHost();
    const done = new AbortController();
    const response = await fetch("https://api.test/", { signal: done.signal });
    const text = response.text();
    await flush();
    host.chunk(0, "all");
    await flush();
    host.end(1);
    expect(await text).toBe("all");
    done.abort();
    expect(commands().filter((c) => c.startsWith("fetch_cancel"))).toEqual([]);
  });
});
