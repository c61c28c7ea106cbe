// The client for the OpenAI Responses protocol with streamed events.

// Uint8Array.prototype.toBase64, which the web view gives.
/// <reference lib="esnext.typedarrays" />
import type { ChatMessage, ChatRequest, FinishReason } from "../../host";
import {
  addReasoning,
  addText,
  assembleToolCalls,
  callDelta,
  hasTools,
  isRecord,
  tokenCount,
  textOf,
  trimResult,
  WireClient,
  type PayloadOutcome,
  type ProviderClientConfig,
  type StreamedCall,
  type WireReader,
  type WireRequest,
} from "./stream";

function convertMessage(message: ChatMessage): { role: string; content: unknown[] } | null {
  const textType = message.role === "assistant" ? "output_text" : "input_text";
  const content = message.parts.map((part) =>
    part.type === "text"
      ? { type: textType, text: part.text }
      : { type: "input_image", image_url: `data:${part.mime};base64,${part.data.toBase64()}`, detail: "auto" },
  );
  return content.length > 0 ? { role: message.role, content } : null;
}

function responsesBody(config: ProviderClientConfig, request: ChatRequest): Record<string, unknown> {
  const body: Record<string, unknown> = {
    model: config.model,
    instructions: request.system,
    input: request.messages.map(convertMessage).filter((m) => m !== null),
    stream: true,
  };
  if (request.maxTokens) body.max_output_tokens = request.maxTokens;
  // Reasoning models refuse a temperature.
  if (request.temperature !== undefined && !config.capabilities.reasoning) body.temperature = request.temperature;
  if (hasTools(request) && config.capabilities.tools) {
    body.tools = request.tools!.map((tool) => ({
      type: "function",
      name: tool.name,
      description: tool.description,
      parameters: tool.parameters,
      strict: false,
    }));
    body.tool_choice = "auto";
  }
  if (request.jsonMode && !hasTools(request)) body.text = { format: { type: "json_object" } };
  if (config.capabilities.reasoning) body.reasoning = { effort: request.effort ?? "medium", summary: "auto" };
  return body;
}

function responsesReader(): WireReader {
  const calls = new Map<string, StreamedCall>();
  let refusal = "";
  let incomplete: string | undefined;
  let closed = false;

  return {
    endsOnDone: true,
    payload(json, result, emit): PayloadOutcome {
      if (!isRecord(json)) return;
      switch (json.type) {
        case "response.output_text.delta":
          addText(result, emit, textOf(json.delta));
          return;
        case "response.reasoning_summary_text.delta":
        case "response.reasoning_text.delta":
          addReasoning(result, emit, textOf(json.delta));
          return;
        case "response.reasoning_summary_part.done":
          // Summary parts are separated by an empty line.
          if (result.reasoning && !result.reasoning.endsWith("\n")) addReasoning(result, emit, "\n\n");
          return;
        case "response.output_item.added": {
          const item = json.item;
          if (!isRecord(item) || item.type !== "function_call" || typeof item.id !== "string") return;
          const call: StreamedCall = {
            index: calls.size,
            id: textOf(item.call_id) || item.id,
            name: textOf(item.name),
            args: textOf(item.arguments),
          };
          calls.set(item.id, call);
          emit(callDelta(call));
          return;
        }
        case "response.function_call_arguments.delta": {
          const call = calls.get(textOf(json.item_id));
          if (!call || textOf(json.delta) === "") return;
          call.args += textOf(json.delta);
          emit(callDelta(call));
          return;
        }
        case "response.function_call_arguments.done": {
          const call = calls.get(textOf(json.item_id));
          if (call && typeof json.arguments === "string") call.args = json.arguments;
          return;
        }
        case "response.refusal.delta":
          refusal += textOf(json.delta);
          return;
        case "response.completed":
        case "response.incomplete": {
          closed = true;
          const response = isRecord(json.response) ? json.response : {};
          if (isRecord(response.usage)) {
            result.usage = { inputTokens: tokenCount(response.usage.input_tokens), outputTokens: tokenCount(response.usage.output_tokens) };
            emit({ type: "usage", usage: { ...result.usage } });
          }
          if (json.type === "response.incomplete") {
            const details = isRecord(response.incomplete_details) ? response.incomplete_details : {};
            incomplete = textOf(details.reason) || "incomplete";
          }
          return;
        }
        case "response.failed": {
          const response = isRecord(json.response) ? json.response : {};
          const error = isRecord(response.error) ? response.error : {};
          return { fail: textOf(error.message) || "Provider error" };
        }
        case "error": {
          const error = isRecord(json.error) ? json.error : {};
          return { fail: textOf(json.message) || textOf(error.message) || "Provider error" };
        }
      }
    },
    finish(result, emit): FinishReason {
      trimResult(result);
      const cutOff = incomplete === "max_output_tokens";
      assembleToolCalls([...calls.values()], cutOff, result, emit);
      if (refusal !== "" && result.text === "") result.text = refusal;
      if (cutOff) return "length";
      if (result.toolCalls.length > 0) return "tool_calls";
      if (refusal !== "" || incomplete === "content_filter") return "refusal";
      return "stop";
    },
    endMarked: () => closed,
    heldChars: () => refusal.length,
  };
}

export class ResponsesClient extends WireClient {
  protected wire(request: ChatRequest): WireRequest {
    return {
      url: `${this.config.baseUrl}/responses`,
      keyHeader: (key) => ["authorization", `Bearer ${key}`],
      body: responsesBody(this.config, request),
      reader: responsesReader(),
    };
  }
}
