// The client for Google Gemini's streamed content generation.

// Uint8Array.prototype.toBase64, which the web view gives.
/// <reference lib="esnext.typedarrays" />
import type { ChatMessage, ChatRequest, Effort, FinishReason, ToolCall } from "../../host";
import {
  addReasoning,
  addText,
  hasTools,
  isRecord,
  textOf,
  WireClient,
  tokenCount,
  type PayloadOutcome,
  type ProviderClientConfig,
  type WireReader,
  type WireRequest,
} from "./stream";

const THINKING_BUDGET: Record<Effort, number> = { low: 1024, medium: 4096, high: 16384 };

/**
 * The wire accepts only part of JSON Schema: no "additionalProperties" or
 * "$schema", and a single `type` with `nullable` in place of a type list.
 */
export function reduceSchema(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(reduceSchema);
  if (!isRecord(value)) return value;
  const out: Record<string, unknown> = {};
  for (const [name, member] of Object.entries(value)) {
    if (name === "additionalProperties" || name === "$schema") continue;
    if (name === "type" && Array.isArray(member)) {
      out.type = member.find((t) => t !== "null") ?? "string";
      if (member.includes("null")) out.nullable = true;
    } else if (name === "properties" && isRecord(member)) {
      out.properties = Object.fromEntries(Object.entries(member).map(([key, schema]) => [key, reduceSchema(schema)]));
    } else {
      out[name] = member !== null && typeof member === "object" ? reduceSchema(member) : member;
    }
  }
  return out;
}

function convertMessage(message: ChatMessage): { role: string; parts: unknown[] } {
  const parts = message.parts.map((part) =>
    part.type === "text" ? { text: part.text } : { inlineData: { mimeType: part.mime, data: part.data.toBase64() } },
  );
  return { role: message.role === "assistant" ? "model" : "user", parts: parts.length > 0 ? parts : [{ text: "" }] };
}

function geminiBody(config: ProviderClientConfig, request: ChatRequest): Record<string, unknown> {
  const generationConfig: Record<string, unknown> = {};
  if (request.maxTokens) generationConfig.maxOutputTokens = request.maxTokens;
  if (request.temperature !== undefined) generationConfig.temperature = request.temperature;
  if (request.jsonMode && !hasTools(request)) generationConfig.responseMimeType = "application/json";
  if (request.effort && config.capabilities.reasoning) {
    generationConfig.thinkingConfig = { thinkingBudget: THINKING_BUDGET[request.effort] ?? THINKING_BUDGET.medium, includeThoughts: true };
  }
  const body: Record<string, unknown> = {
    systemInstruction: { parts: [{ text: request.system }] },
    contents: request.messages.map(convertMessage),
    generationConfig,
  };
  if (hasTools(request) && config.capabilities.tools) {
    body.tools = [
      {
        functionDeclarations: request.tools!.map((tool) => ({
          name: tool.name,
          description: tool.description,
          parameters: reduceSchema(tool.parameters),
        })),
      },
    ];
  }
  return body;
}

const REFUSALS = new Set(["SAFETY", "RECITATION", "PROHIBITED_CONTENT"]);

function geminiReader(): WireReader {
  let lastFinish = "";
  let calls = 0;
  return {
    endsOnDone: false,
    payload(json, result, emit): PayloadOutcome {
      if (!isRecord(json)) return;
      if (json.error !== undefined && json.error !== null) {
        return { fail: (isRecord(json.error) && textOf(json.error.message)) || "Provider error" };
      }
      const blockReason = isRecord(json.promptFeedback) ? json.promptFeedback.blockReason : undefined;
      if (textOf(blockReason) !== "") return { fail: "Blocked: " + blockReason };

      const candidate = Array.isArray(json.candidates) ? json.candidates[0] : undefined;
      const content = isRecord(candidate) && isRecord(candidate.content) ? candidate.content : {};
      for (const part of Array.isArray(content.parts) ? content.parts : []) {
        if (!isRecord(part)) continue;
        if (typeof part.text === "string" && part.text !== "") {
          if (part.thought === true) addReasoning(result, emit, part.text);
          else addText(result, emit, part.text);
        } else if (isRecord(part.functionCall)) {
          const fn = part.functionCall;
          const index = calls++;
          const call: ToolCall = {
            id: `call_${index}`,
            name: textOf(fn.name),
            args: isRecord(fn.args) ? fn.args : {},
          };
          emit({ type: "tool_call_delta", index, name: call.name, argsChars: JSON.stringify(call.args).length });
          result.toolCalls.push(call);
          emit({ type: "tool_call", call });
        }
      }
      if (isRecord(candidate) && textOf(candidate.finishReason) !== "") lastFinish = textOf(candidate.finishReason);
      if (isRecord(json.usageMetadata)) {
        const usage = json.usageMetadata;
        result.usage = { inputTokens: tokenCount(usage.promptTokenCount), outputTokens: tokenCount(usage.candidatesTokenCount) };
        emit({ type: "usage", usage: { ...result.usage } });
      }
    },
    finish(result): FinishReason {
      if (result.toolCalls.length > 0) return "tool_calls";
      if (lastFinish === "MAX_TOKENS") return "length";
      if (REFUSALS.has(lastFinish)) return "refusal";
      return "stop";
    },
    endMarked: () => lastFinish !== "",
  };
}

export class GeminiClient extends WireClient {
  protected wire(request: ChatRequest): WireRequest {
    return {
      url: `${this.config.baseUrl}/models/${encodeURIComponent(this.config.model)}:streamGenerateContent?alt=sse`,
      keyHeader: (key) => ["x-goog-api-key", key],
      body: geminiBody(this.config, request),
      reader: geminiReader(),
    };
  }
}
