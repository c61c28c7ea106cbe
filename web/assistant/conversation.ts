// The conversation's messages, the running request's activity, and the stored
// record read back from the autosave (outside input: checked field by field).
import type { TokenUsage } from "../host";
import type { Proposal, ProposalState } from "./proposal";
import { readStoredProposal } from "./storedProposal";
import { isObject } from "./values";

type Phase = "preparing" | "waiting" | "thinking" | "answering" | "proposing" | "validating";

export interface Activity {
  phase: Phase;
  startedAt: number;
  /** The client's name; empty while preparing. */
  model: string;
  reasoningChars: number;
  argsChars: number;
  toolName?: string;
}

/** How a message was sent; kept on the user message so Retry sends the same request. */
export interface SendOptions {
  /** Attach the source image whatever the image option says, and never fall back to a model without vision. */
  forceImage?: boolean;
  rows?: boolean;
  image?: boolean;
  outline?: boolean;
  /** A label shown instead of the text. */
  action?: string;
}

interface AttachedContext {
  rows: boolean;
  selection: number;
  image: boolean;
  outline: boolean;
}

/** One message of either role; fields that do not apply are absent. Every text here is plain text, never markup. */
export interface ConversationMessage {
  id: string;
  role: "user" | "assistant";
  text: string;
  createdAt: number;
  // user messages
  action?: string;
  request?: SendOptions;
  attached?: AttachedContext;
  note?: string;
  // assistant messages
  model?: string;
  rowCount?: number;
  reasoning?: string;
  error?: string;
  retryable?: boolean;
  usage?: TokenUsage;
  proposal?: Proposal;
  proposalState?: ProposalState;
  truncated?: boolean;
  durationMs?: number;
  cancelled?: boolean;
}

export interface StoredConversation {
  version: 1;
  messages: ConversationMessage[];
}

let messageCounter = 0;

export function newMessageId(): string {
  return `m-${Date.now()}-${++messageCounter}`;
}

const isCount = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0;
const PROPOSAL_STATES = new Set<unknown>(["pending", "applied", "discarded", "invalid"]);

function readSendOptions(value: unknown): SendOptions | undefined {
  if (!isObject(value)) return undefined;
  const out: SendOptions = {};
  for (const key of ["forceImage", "rows", "image", "outline"] as const) if (typeof value[key] === "boolean") out[key] = value[key];
  if (typeof value.action === "string") out.action = value.action;
  return out;
}

function readMessage(value: unknown): ConversationMessage | null {
  if (!isObject(value) || typeof value.id !== "string" || (value.role !== "user" && value.role !== "assistant")) return null;
  const m: ConversationMessage = {
    id: value.id,
    role: value.role,
    text: typeof value.text === "string" ? value.text : "",
    createdAt: isCount(value.createdAt) ? value.createdAt : 0,
  };
  for (const key of ["action", "note", "model", "reasoning", "error"] as const) if (typeof value[key] === "string") m[key] = value[key];
  for (const key of ["retryable", "truncated", "cancelled"] as const) if (typeof value[key] === "boolean") m[key] = value[key];
  for (const key of ["rowCount", "durationMs"] as const) if (isCount(value[key])) m[key] = value[key];
  const request = readSendOptions(value.request);
  if (request) m.request = request;
  const a = value.attached;
  if (isObject(a)) {
    m.attached = { rows: a.rows === true, selection: isCount(a.selection) ? a.selection : 0, image: a.image === true, outline: a.outline === true };
  }
  const u = value.usage;
  if (isObject(u) && isCount(u.inputTokens) && isCount(u.outputTokens)) m.usage = { inputTokens: u.inputTokens, outputTokens: u.outputTokens };
  if (value.proposal !== undefined) {
    const proposal = readStoredProposal(value.proposal);
    if (proposal) {
      m.proposal = proposal;
      m.proposalState = PROPOSAL_STATES.has(value.proposalState) ? (value.proposalState as ProposalState) : "pending";
    } else m.proposalState = "invalid";
  } else if (PROPOSAL_STATES.has(value.proposalState)) m.proposalState = value.proposalState as ProposalState;
  return m;
}

/** The messages of a stored record; unreadable messages are left out, never the whole conversation. */
export function readStoredConversation(value: unknown): ConversationMessage[] {
  if (!isObject(value) || value.version !== 1 || !Array.isArray(value.messages)) return [];
  const out: ConversationMessage[] = [];
  for (const entry of value.messages) {
    const m = readMessage(entry);
    if (m) out.push(m);
  }
  return out;
}
