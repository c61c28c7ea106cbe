// HTTP for the page, made by the host: the page's own fetch cannot reach the
// providers (the app origin is not theirs) and must not hold their traffic.
// The answer is a standard Response whose body streams chunk by chunk as the
// host reads it from the network.

import { invoke } from "./core";

interface FetchHead {
  rid: number;
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
}

type BodyChunk = { done: true } | { done: false; data: Uint8Array };

// Statuses whose Response must have a null body.
const NULL_BODY_STATUS = new Set([101, 103, 204, 205, 304]);

/** One host request; `finished` once it ended or was cancelled, `read` once its body was first pulled. */
interface HostRequest {
  rid: number;
  finished: boolean;
  read: boolean;
}

function cancelRequest(req: HostRequest, cmd: "fetch_cancel" | "fetch_cancel_body"): void {
  if (req.finished) return;
  req.finished = true;
  invoke("plugin:http|" + cmd, { rid: req.rid }).catch(() => {});
}

// A body stream dropped unread would keep its connection open on the host.
// The held value must not reach the stream, so it is the bare request record.
// Once read, the body is its reader's to cancel: the engine may collect the
// stream object the page was given while a reader still reads through it.
const unread =
  typeof FinalizationRegistry === "undefined"
    ? undefined
    : new FinalizationRegistry<HostRequest>((req) => {
        if (!req.read) cancelRequest(req, "fetch_cancel_body");
      });

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

// A failure text from the host becomes a TypeError, as a failed web fetch does,
// so callers can read its message.
function networkError(e: unknown): Error {
  if (e instanceof Error) return e;
  return new TypeError(typeof e === "string" ? e : String(e));
}

async function requestBody(init: RequestInit | undefined, input: RequestInfo | URL, headers: Headers): Promise<Uint8Array | null> {
  let bytes: ArrayBuffer;
  if (init?.body !== undefined && init.body !== null) {
    // Response knows every BodyInit form and its implied content type.
    const carrier = new Response(init.body);
    const implied = carrier.headers.get("content-type");
    if (implied && !headers.has("content-type")) headers.set("content-type", implied);
    bytes = await carrier.arrayBuffer();
  } else if (input instanceof Request && init?.body === undefined && input.body) {
    bytes = await input.arrayBuffer();
  } else {
    return null;
  }
  return bytes.byteLength > 0 ? new Uint8Array(bytes) : null;
}

// Standard method names are case-insensitive for the page, as in a browser's fetch.
const STANDARD_METHODS = new Set(["DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"]);
function normalizeMethod(method: string): string {
  const upper = method.toUpperCase();
  return STANDARD_METHODS.has(upper) ? upper : method;
}

/** Runs `work` unless the signal aborts first; on abort calls `onAbort` and rejects with the reason. */
function raceAbort<T>(work: Promise<T>, signal: AbortSignal | undefined, onAbort: () => void): Promise<T> {
  if (!signal) return work;
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortReason(signal));
    };
    if (signal.aborted) return abort();
    signal.addEventListener("abort", abort, { once: true });
    work.then(
      (v) => {
        signal.removeEventListener("abort", abort);
        resolve(v);
      },
      (e) => {
        signal.removeEventListener("abort", abort);
        reject(e);
      },
    );
  });
}

/**
 * fetch() through the host's HTTP command set. Honours `init.signal`: an abort
 * before the headers rejects the promise, an abort later errors the body stream,
 * both with the signal's reason (an AbortError unless another was given).
 */
export async function fetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined) ?? undefined;
  if (signal?.aborted) throw abortReason(signal);

  const url = input instanceof Request ? input.url : input instanceof URL ? input.href : String(input);
  const method = normalizeMethod(init?.method ?? (input instanceof Request ? input.method : "GET"));
  const headers = new Headers(init?.headers ?? (input instanceof Request ? input.headers : undefined));
  const body = await requestBody(init, input, headers);
  if (signal?.aborted) throw abortReason(signal);

  let rid: number;
  try {
    rid = await invoke<number>("plugin:http|fetch", { method, url, headers: [...headers], body });
  } catch (e) {
    throw networkError(e);
  }

  const req: HostRequest = { rid, finished: false, read: false };
  const cancel = (cmd: "fetch_cancel" | "fetch_cancel_body") => cancelRequest(req, cmd);

  let head: FetchHead;
  try {
    head = await raceAbort(invoke<FetchHead>("plugin:http|fetch_send", { rid }), signal, () => cancel("fetch_cancel"));
  } catch (e) {
    req.finished = true;
    if (signal?.aborted) throw abortReason(signal);
    throw networkError(e);
  }

  const responseHeaders = new Headers();
  for (const [name, value] of head.headers) {
    try {
      responseHeaders.append(name, value);
    } catch {
      // A header the Response may not carry (Set-Cookie) is left out.
    }
  }

  let onAbort: (() => void) | undefined;
  let stream: ReadableStream<Uint8Array> | null = null;
  if (NULL_BODY_STATUS.has(head.status) || method === "HEAD") {
    cancel("fetch_cancel_body");
  } else {
    stream = new ReadableStream<Uint8Array>(
      {
        start(controller) {
          if (!signal) return;
          onAbort = () => {
            if (req.finished) return;
            cancel("fetch_cancel_body");
            controller.error(abortReason(signal));
          };
          signal.addEventListener("abort", onAbort, { once: true });
        },
        async pull(controller) {
          req.read = true;
          let chunk: BodyChunk;
          try {
            chunk = await invoke<BodyChunk>("plugin:http|fetch_read_body", { rid });
          } catch (e) {
            if (req.finished) return; // aborted meanwhile: the stream is already errored
            req.finished = true;
            if (onAbort) signal?.removeEventListener("abort", onAbort);
            controller.error(networkError(e));
            return;
          }
          if (req.finished) return;
          if (chunk.done) {
            req.finished = true;
            if (onAbort) signal?.removeEventListener("abort", onAbort);
            controller.close();
          } else {
            controller.enqueue(chunk.data);
          }
        },
        cancel() {
          if (onAbort) signal?.removeEventListener("abort", onAbort);
          cancel("fetch_cancel_body");
        },
      },
      { highWaterMark: 0 },
    );
    unread?.register(stream, req);
  }

  const statusText = /^[\t\x20-\x7e\x80-\xff]*$/.test(head.statusText) ? head.statusText : "";
  const response = new Response(stream, { status: head.status, statusText, headers: responseHeaders });
  Object.defineProperty(response, "url", { value: head.url });
  return response;
}
