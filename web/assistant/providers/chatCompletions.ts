// The client for providers that speak the OpenAI-compatible Chat Completions
// protocol with streamed events (DeepSeek, MiniMax, a custom local server).

// Uint8Array.prototype.toBase64, which the web view gives.
/// <reference lib="esnext.typedarrays" />
import type { ChatMessage, ChatRequest, ChatResult, FinishReason } from "../../host";
import {
  addReasoning,
  addText,
  assembleToolCalls,
  callDelta,
  hasTools,
  isRecord,
  WireClient,
  tokenCount,
  textOf,
  trimResult,
  type EmitEvent,
  type PayloadOutcome,
  type ProviderClientConfig,
  type StreamedCall,
  type WireReader,
  type WireRequest,
} from "./stream";
import { ThinkTagSplitter } from "./thinkTags";

function convertMessage(message: ChatMessage): { role: string; content: unknown } {
  const content = message.parts.map((part) =>
    part.type === "text"
      ? { type: "text", text: part.text }
      : { type: "image_url", image_url: { url: `data:${part.mime};base64,${part.data.toBase64()}` } },
  );
  const only = content.length === 1 ? message.parts[0] : undefined;
  return { role: message.role, content: only?.type === "text" ? only.text : content };
}

function chatCompletionsBody(config: ProviderClientConfig, request: ChatRequest): Record<string, unknown> {
  const body: Record<string, unknown> = {
    model: config.model,
    messages: [{ role: "system", content: request.system }, ...request.messages.map(convertMessage)],
    stream: true,
  };
  if (config.streamUsage !== false) body.stream_options = { include_usage: true };
  if (request.maxTokens) body.max_tokens = request.maxTokens;
  if (request.temperature !== undefined) body.temperature = request.temperature;
  if (hasTools(request) && config.capabilities.tools) {
    body.tools = request.tools!.map((tool) => ({
      type: "function",
      function: { name: tool.name, description: tool.description, parameters: tool.parameters },
    }));
    body.tool_choice = "auto";
  }
  if (request.jsonMode && !hasTools(request)) body.response_format = { type: "json_object" };
  return body;
}

function chatCompletionsReader(): WireReader {
  const slots = new Map<number, StreamedCall>();
  const splitter = new ThinkTagSplitter();
  let lastFinish = "";

  const addSplit = (result: ChatResult, emit: EmitEvent, part: { text: string; reasoning: string }) => {
    addText(result, emit, part.text);
    addReasoning(result, emit, part.reasoning);
  };

  return {
    endsOnDone: true,
    payload(json, result, emit): PayloadOutcome {
      if (!isRecord(json)) return;
      if ("error" in json && json.error !== undefined && json.error !== null) {
        const error = json.error;
        const message = typeof error === "string" ? error : isRecord(error) ? textOf(error.message) : "";
        return { fail: message || "Provider error" };
      }
      const choice = Array.isArray(json.choices) ? json.choices[0] : undefined;
      const delta = isRecord(choice) && isRecord(choice.delta) ? choice.delta : {};
      addReasoning(result, emit, textOf(delta.reasoning_content ?? delta.reasoning));
      const content = textOf(delta.content);
      if (content !== "") addSplit(result, emit, splitter.push(content));

      if (Array.isArray(delta.tool_calls)) {
        delta.tool_calls.forEach((entry: unknown, position: number) => {
          if (!isRecord(entry)) return;
          const index = typeof entry.index === "number" ? entry.index : position;
          const slot = slots.get(index) ?? { index, id: "", name: "", args: "" };
          const fn = isRecord(entry.function) ? entry.function : {};
          if (textOf(entry.id) !== "") slot.id = textOf(entry.id);
          slot.name += textOf(fn.name);
          slot.args += textOf(fn.arguments);
          slots.set(index, slot);
          emit(callDelta(slot));
        });
      }
      if (isRecord(choice) && textOf(choice.finish_reason) !== "") lastFinish = textOf(choice.finish_reason);
      if (isRecord(json.usage)) {
        result.usage = { inputTokens: tokenCount(json.usage.prompt_tokens), outputTokens: tokenCount(json.usage.completion_tokens) };
        emit({ type: "usage", usage: { ...result.usage } });
      }
    },
    finish(result, emit): FinishReason {
      addSplit(result, emit, splitter.flush());
      trimResult(result);
      const calls = [...slots.values()].map((slot) => ({ ...slot, id: slot.id || `call_${slot.index}` }));
      assembleToolCalls(calls, lastFinish === "length", result, emit);
      if (lastFinish === "length") return "length";
      if (result.toolCalls.length > 0) return "tool_calls";
      if (lastFinish === "content_filter") return "refusal";
      return "stop";
    },
    endMarked: () => lastFinish !== "",
  };
}

export class ChatCompletionsClient extends WireClient {
  protected wire(request: ChatRequest): WireRequest {
    return {
      url: `${this.config.baseUrl}/chat/completions`,
      keyHeader: (key) => ["authorization", `Bearer ${key}`],
      body: chatCompletionsBody(this.config, request),
      reader: chatCompletionsReader(),
    };
  }
}
