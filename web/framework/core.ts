// The request bridge, page side.
//
// How a request travels: the host injects one frozen object, `__QUILLET_IPC__`,
// into the app's own main frame only. It holds this start's invoke key in a
// closure and posts {cmd, args, key} to the "quillet" script message handler,
// which answers through WebKit's reply channel. The host checks the key, the
// page's origin and the frame, looks the command up (framework command sets
// under "plugin:<set>|<cmd>" behind the permission table, everything else to the
// native dispatcher) and answers {ok: value} or {error: text}. Uint8Array and
// ArrayBuffer arguments cross as bytes, and byte answers arrive as Uint8Array,
// so file contents never become JSON number arrays. Events travel the other way:
// the host calls `emit(event, payload)` on the same object, which hands them to
// the sink installed here. Large bytes (whole files) take the byte channel,
// `send`: a POST to the app origin carrying the key in a header, the bytes as
// the raw body and a byte answer as the raw response.

export type InvokeArgs = Record<string, unknown>;

interface EventMessage<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type EventHandler<T = unknown> = (event: EventMessage<T>) => void;
export type UnlistenFn = () => Promise<void>;

/** What the host injects. */
export interface HostBridge {
  post(message: { cmd: string; args: InvokeArgs }): Promise<unknown>;
  send?(message: { cmd: string; args: InvokeArgs }): Promise<unknown>;
  setEventSink(sink: (event: string, payload: unknown) => void): void;
  readonly automation?: boolean;
  /** Why the host could not make the web view's data folder at start ("data_folder_failed: …"), or null. */
  readonly dataFolderFailure?: string | null;
}

declare global {
  interface Window {
    __QUILLET_IPC__?: HostBridge;
  }
}

let override: HostBridge | undefined;

// Under WebDriver the end-to-end tests reach the framework's modules through
// this loader; it exists only when the host says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletFramework?: () => Promise<unknown> }).__quilletFramework = () => import("./automation");
}

/** Replaces the injected bridge (tests, or a host that is not the desktop one). */
export function setBridge(bridge: HostBridge | undefined): void {
  override = bridge;
  sinkInstalledOn = undefined;
}

function bridge(): HostBridge {
  const b = override ?? (typeof window !== "undefined" ? window.__QUILLET_IPC__ : undefined);
  if (!b) throw "The native bridge is not available";
  return b;
}

/** Turns the host's reply envelope into a value or a rejection with the failure text. */
export function unwrapReply(reply: unknown): unknown {
  if (reply !== null && typeof reply === "object") {
    const r = reply as Partial<Record<"ok" | "error", unknown>>;
    if ("error" in r) throw typeof r.error === "string" ? r.error : String(r.error);
    if ("ok" in r) return r.ok;
  }
  throw "Malformed reply from the native bridge";
}

function failureText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export interface InvokeOptions {
  /** The answer is bytes: fetch it over the byte channel. */
  bytesAnswer?: boolean;
}

function hasBytes(args: InvokeArgs): boolean {
  return Object.values(args).some((v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v));
}

/**
 * Calls a host command. Resolves with its answer; rejects with the failure text
 * (a string), never an Error object.
 */
export async function invoke<T>(cmd: string, args: InvokeArgs = {}, options: InvokeOptions = {}): Promise<T> {
  let reply: unknown;
  try {
    const b = bridge();
    const message = { cmd, args };
    reply = await (b.send && (options.bytesAnswer || hasBytes(args)) ? b.send(message) : b.post(message));
  } catch (e) {
    throw failureText(e);
  }
  return unwrapReply(reply) as T;
}

// Event listeners live on the page; the host only learns which ids listen to
// which event, so it can tell whether anyone wants e.g. the close request.
const handlers = new Map<number, { event: string; handler: EventHandler }>();
let nextId = 1;
let sinkInstalledOn: HostBridge | undefined;

/** Delivers a host event to every page listener of that event. */
export function deliverEvent(event: string, payload: unknown): void {
  for (const [id, h] of [...handlers]) {
    if (h.event !== event) continue;
    try {
      h.handler({ event, id, payload });
    } catch (e) {
      console.error(`listener of ${event} failed`, e);
    }
  }
}

function ensureSink(): void {
  const b = bridge();
  if (sinkInstalledOn === b) return;
  b.setEventSink(deliverEvent);
  sinkInstalledOn = b;
}

/** Listens to a host event; the returned function stops listening. */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  ensureSink();
  const id = nextId++;
  handlers.set(id, { event, handler: handler as EventHandler });
  try {
    await invoke("plugin:event|listen", { event, handler: id });
  } catch (e) {
    handlers.delete(id);
    throw e;
  }
  return () => unlisten(event, id);
}

/** Stops the listener with this id. */
async function unlisten(event: string, eventId: number): Promise<void> {
  if (!handlers.delete(eventId)) return;
  await invoke("plugin:event|unlisten", { event, eventId });
}
