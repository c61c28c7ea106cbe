// The procedure every client follows for one streamed reply: send, check the
// status, read the events, hand each payload to the wire, finish. Failures of
// the provider, the network or the stream become events, never exceptions;
// an abort ends quietly with what arrived.

import type {
  ChatRequest,
  ChatResult,
  FinishReason,
  ModelCapabilities,
  PartialToolCall,
  ProviderClient,
  ProviderEvent,
  ToolCall,
} from "../../host";
import { formatMessage } from "../../i18n";
import { providerErrorFromResponse } from "./errors";
import { redactSecrets } from "./redact";
import { readSseEvents } from "./sse";

/** The HTTP function the host supplies; the body must arrive as a stream. */
export type FetchFunction = (url: string, init: RequestInit) => Promise<Response>;

/** What the provider factory hands a client. */
export interface ProviderClientConfig {
  /** The preset's label. */
  label: string;
  /** Resolved, without a trailing slash. */
  baseUrl: string;
  model: string;
  capabilities: ModelCapabilities;
  /** Looks up the provider's key afresh for each request. */
  getKey: () => Promise<string | null | undefined>;
  fetch: FetchFunction;
  /** Chat Completions only: whether usage reporting is asked for. */
  streamUsage?: boolean;
}

export type EmitEvent = (event: ProviderEvent) => void;

/** A provider error inside the stream; it ends the stream and is not retryable. */
interface StreamFailure {
  fail: string;
}

/** What a payload does to the reading: go on, end it, or fail the request. */
export type PayloadOutcome = void | "end" | StreamFailure;

/** One reply's wire-specific handling; made afresh for each stream. */
export interface WireReader {
  /** Whether the payload "[DONE]" ends the reading. */
  endsOnDone: boolean;
  /** Handles one parsed JSON payload. */
  payload(json: unknown, result: ChatResult, emit: EmitEvent): PayloadOutcome;
  /** Settles the result once the payloads are read; gives the finish reason. */
  finish(result: ChatResult, emit: EmitEvent): FinishReason;
  /** Whether the provider marked the end of its reply (a finish reason or a closing event). */
  endMarked(): boolean;
  /** Characters of the reply the wire holds outside the result and the events (a refusal). */
  heldChars?(): number;
}

export interface WireRequest {
  url: string;
  /** The wire's header carrying the key. */
  keyHeader(key: string): [string, string];
  body: unknown;
  reader: WireReader;
}

/** The preset's label, " · " and the model id. */
function clientName(config: ProviderClientConfig): string {
  return `${config.label} · ${config.model}`;
}

/** Whether the request gives any tool; `jsonMode` applies only without. */
export function hasTools(request: ChatRequest): boolean {
  return (request.tools?.length ?? 0) > 0;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The value when it is a text, else empty. */
export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/** A whole, non-negative token count, else 0. */
export function tokenCount(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.floor(value) : 0;
}

function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

/**
 * The most one reply may bring, in characters of answer, reasoning and call
 * arguments together: several times what the largest token limit and
 * thinking budget give, and a bound on what a provider that never ends its
 * reply can make the page hold and the panel draw.
 */
const REPLY_TEXT_LIMIT = 1024 * 1024;
/**
 * The most payloads one reply may bring, read or not: several times the
 * tokens of the largest answer, and a bound on a provider that streams an
 * endless reply in tiny pieces, each of which costs the page far more than
 * its text.
 */
const REPLY_PIECE_LIMIT = 200_000;

/** Nothing came that a reply is made of: no text and no call, whole or partial. */
function isEmptyReply(result: ChatResult): boolean {
  return result.text === "" && result.toolCalls.length === 0 && (result.partialToolCalls?.length ?? 0) === 0;
}

async function streamReply(
  config: ProviderClientConfig,
  wire: WireRequest,
  onEvent: EmitEvent,
  signal?: AbortSignal,
): Promise<ChatResult> {
  const key = await config.getKey();
  const headers: Record<string, string> = { "content-type": "application/json", accept: "text/event-stream" };
  const sentSecrets: string[] = [];
  if (key) {
    const [name, value] = wire.keyHeader(key);
    headers[name] = value;
    sentSecrets.push(value);
  }
  const redact = (text: string) => redactSecrets(text, key, sentSecrets);
  // Argument characters of the calls being written, by index.
  const callArgs = new Map<number, number>();
  let argsChars = 0;
  // Every error text leaves here without the key, whichever layer wrote it.
  const emit: EmitEvent = (event) => {
    if (event.type === "tool_call_delta") {
      argsChars += event.argsChars - (callArgs.get(event.index) ?? 0);
      callArgs.set(event.index, event.argsChars);
    }
    onEvent(event.type === "error" ? { ...event, message: redact(event.message) } : event);
  };

  const result: ChatResult = { text: "", toolCalls: [], finishReason: "stop", model: config.model };
  const held = () => result.text.length + (result.reasoning?.length ?? 0) + argsChars + (wire.reader.heldChars?.() ?? 0);
  const fail = (message: string, retryable = false): ChatResult => {
    emit({ type: "error", message, retryable });
    emit({ type: "done", finishReason: "error" });
    return { ...result, finishReason: "error" };
  };
  const stopped = (): ChatResult => ({ ...result, finishReason: "stop" });

  let response: Response;
  try {
    response = await config.fetch(wire.url, { method: "POST", headers, body: JSON.stringify(wire.body), signal });
  } catch (e) {
    if (signal?.aborted) return stopped();
    return fail("Network error: " + errorMessage(e), true);
  }
  if (!response.ok || !response.body) {
    const error = await providerErrorFromResponse(response, redact);
    if (signal?.aborted) return stopped();
    return fail(error.message, error.retryable);
  }

  const provider = clientName(config);
  let doneMark = false;
  let pieces = 0;
  try {
    for await (const data of readSseEvents(response.body, signal)) {
      // Leaving the loop cancels the body, so the provider stops sending.
      if (++pieces > REPLY_PIECE_LIMIT) {
        const count = REPLY_PIECE_LIMIT;
        return fail(formatMessage("assistant.error.replyTooManyPieces", "The reply from {provider} was stopped: it came in more than {count, number} pieces.", { provider, count }));
      }
      if (wire.reader.endsOnDone && data === "[DONE]") {
        doneMark = true;
        break;
      }
      let json: unknown;
      try {
        json = JSON.parse(data);
      } catch {
        continue;
      }
      const outcome = wire.reader.payload(json, result, emit);
      if (outcome === "end") break;
      if (outcome) return fail(outcome.fail);
      if (held() > REPLY_TEXT_LIMIT) {
        const size = REPLY_TEXT_LIMIT / (1024 * 1024);
        return fail(formatMessage("assistant.error.replyTooLong", "The reply from {provider} was stopped: it is longer than {size} MB.", { provider, size }));
      }
    }
  } catch (e) {
    if (signal?.aborted) return stopped();
    return fail("Stream error: " + errorMessage(e), true);
  }

  // A reply is whole only with the provider's finish or end mark; "[DONE]"
  // alone marks the end of the events, not an answer. A body that closes
  // without one was cut off (an abort noticed between reads is no failure).
  const finished = wire.reader.endMarked();
  const whole = signal?.aborted || finished || doneMark;
  // A cut-off reply's unfinished call is covered by the cut-off error.
  const withoutErrors: EmitEvent = (event) => {
    if (event.type !== "error") emit(event);
  };
  result.finishReason = wire.reader.finish(result, whole ? emit : withoutErrors);
  if (!signal?.aborted && !finished && isEmptyReply(result)) {
    return fail(formatMessage("assistant.error.brokenReply", "The reply from {provider} ended without an answer.", { provider }), true);
  }
  if (!whole) {
    return fail(formatMessage("assistant.error.cutOffReply", "The reply from {provider} was cut off before its end.", { provider }), true);
  }
  emit({ type: "done", finishReason: result.finishReason });
  return result;
}

/** A client of one wire: what differs per wire is its request and its reader. */
export abstract class WireClient implements ProviderClient {
  readonly name: string;
  readonly capabilities: ModelCapabilities;

  constructor(protected readonly config: ProviderClientConfig) {
    this.name = clientName(config);
    this.capabilities = config.capabilities;
  }

  protected abstract wire(request: ChatRequest): WireRequest;

  stream(request: ChatRequest, onEvent: EmitEvent, signal?: AbortSignal): Promise<ChatResult> {
    return streamReply(this.config, this.wire(request), onEvent, signal);
  }
}

/** Appends answer text and reports it. */
export function addText(result: ChatResult, emit: EmitEvent, text: string): void {
  if (text === "") return;
  result.text += text;
  emit({ type: "text_delta", text });
}

/** Appends reasoning text and reports it. */
export function addReasoning(result: ChatResult, emit: EmitEvent, text: string): void {
  if (text === "") return;
  result.reasoning = (result.reasoning ?? "") + text;
  emit({ type: "reasoning_delta", text });
}

/** Trims the answer and, when present, the reasoning. */
export function trimResult(result: ChatResult): void {
  result.text = result.text.trim();
  if (result.reasoning !== undefined) result.reasoning = result.reasoning.trim();
}

/** A function call whose argument text arrived in pieces. */
export interface StreamedCall {
  index: number;
  id: string;
  name: string;
  args: string;
}

/** Reports a call being written; its name is absent while still empty. */
export function callDelta(call: StreamedCall): ProviderEvent {
  const event: ProviderEvent = { type: "tool_call_delta", index: call.index, argsChars: call.args.length };
  if (call.name !== "") event.name = call.name;
  return event;
}

/**
 * Parses each call's arguments, in index order. A call whose arguments do not
 * parse to an object is kept only in `partialToolCalls`; it is reported as an
 * error unless the reply was cut off by the token limit.
 */
export function assembleToolCalls(calls: StreamedCall[], cutOff: boolean, result: ChatResult, emit: EmitEvent): void {
  const partial: PartialToolCall[] = [];
  for (const call of [...calls].sort((a, b) => a.index - b.index)) {
    let args: unknown;
    try {
      args = call.args === "" ? {} : JSON.parse(call.args);
    } catch {
      args = undefined;
    }
    if (isRecord(args)) {
      const done: ToolCall = { id: call.id, name: call.name, args };
      result.toolCalls.push(done);
      emit({ type: "tool_call", call: done });
      continue;
    }
    partial.push({ name: call.name, rawArgs: call.args });
    if (!cutOff) emit({ type: "error", message: `Tool call "${call.name}" had invalid JSON arguments` });
  }
  if (partial.length > 0) result.partialToolCalls = partial;
}
