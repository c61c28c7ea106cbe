// Types of the fake provider, for the TypeScript tests.

export interface FakeReply {
  status?: number;
  headers?: Record<string, string>;
  /** A JSON body. */
  json?: unknown;
  /** A plain body. */
  body?: string;
  /** Streamed as text/event-stream, one write each. */
  chunks?: (string | Uint8Array)[];
  /** Milliseconds between chunks (2 by default). */
  gapMs?: number;
  /** Keep the stream open after the chunks, for `write` and `end`. */
  hold?: boolean;
  /**
   * A body of `bytes` bytes made as it is sent: `head`, then `byte` repeated;
   * with a content-length header unless `length` is false.
   */
  fill?: { bytes: number; head?: string; byte?: string; length?: boolean };
  /** Drop the connection before answering, or after the chunks. */
  drop?: "before-headers" | "after-chunks";
}

export interface FakeRequest {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
  json: any;
  abortedByClient: boolean;
  closed: Promise<void>;
  write(chunk: string | Uint8Array): Promise<void>;
  end(): void;
  /** Bytes of a `fill` body handed to the connection so far. */
  bytesSent: number;
}

export interface FakeProvider {
  readonly url: string;
  readonly port: number;
  requests: FakeRequest[];
  reply(...replies: FakeReply[]): FakeProvider;
  nextRequest(timeoutMs?: number): Promise<FakeRequest>;
  request(index: number, timeoutMs?: number): Promise<FakeRequest>;
  reset(): void;
  close(): Promise<void>;
}

export function sse(payload: unknown): string;
export function splitBytes(text: string, ...offsets: number[]): Uint8Array[];
export function startFakeProvider(): Promise<FakeProvider>;
