// The request sent to the model: system prompt, tools or JSON mode, a short
// history of earlier turns as plain text, and the current message with its context.
import type { AssistantSettings, ChatMessage, ChatPart, ChatRequest, ProviderClient } from "../host";
import type { ConversationMessage } from "./conversation";
import { buildJsonOnlySystemPrompt, buildSystemPrompt, type PromptRowType } from "./systemPrompt";
import { ASSISTANT_TOOLS } from "./tools";

export const ASSISTANT_TIMEOUT_MS = 90_000;
const HISTORY_LIMIT = 12;
const MAX_TOKENS = 16_000;

/** Earlier turns as text: failed replies without text are skipped, then the last 12 taken, then blank ones dropped. */
function historyMessages(earlier: readonly ConversationMessage[]): ChatMessage[] {
  const kept = earlier.filter((m) => !(m.error && !m.text)).slice(-HISTORY_LIMIT);
  const out: ChatMessage[] = [];
  for (const m of kept) {
    let text = m.text;
    if (m.proposal) text += `\n[${m.proposal.kind} proposal: ${m.proposal.summary} — ${m.proposalState ?? "pending"}]`;
    if (text.trim() === "") continue;
    out.push({ role: m.role, parts: [{ type: "text", text }] });
  }
  return out;
}

export function buildChatRequest(
  client: ProviderClient,
  modules: readonly PromptRowType[],
  settings: AssistantSettings | null,
  earlier: readonly ConversationMessage[],
  contextParts: readonly ChatPart[],
  text: string,
): ChatRequest {
  const request: ChatRequest = {
    system: client.capabilities.tools ? buildSystemPrompt(modules) : buildJsonOnlySystemPrompt(modules),
    messages: [...historyMessages(earlier), { role: "user", parts: [...contextParts, { type: "text", text: "Request: " + text }] }],
    maxTokens: MAX_TOKENS,
  };
  if (client.capabilities.tools) request.tools = [...ASSISTANT_TOOLS];
  else request.jsonMode = true;
  if (settings?.effort && client.capabilities.reasoning) request.effort = settings.effort;
  if (typeof settings?.temperature === "number") request.temperature = settings.temperature;
  return request;
}
