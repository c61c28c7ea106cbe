// The provider-neutral contract between the assistant, its callers and the
// host: requests, streamed events and results, and the assistant host facade.

export type ChatPart = { type: "text"; text: string } | { type: "image"; mime: string; data: Uint8Array };

export interface ChatMessage {
  role: "user" | "assistant";
  parts: ChatPart[];
}

export interface ToolDefinition {
  name: string;
  description: string;
  /** A JSON Schema object. */
  parameters: Record<string, unknown>;
}

export type Effort = "low" | "medium" | "high";

export interface ChatRequest {
  system: string;
  /** Oldest first; the last one is the current request. */
  messages: ChatMessage[];
  tools?: ToolDefinition[];
  /** Asks for a reply that is one JSON object; used only without tools. */
  jsonMode?: boolean;
  /** Absent or 0: no limit is sent. */
  maxTokens?: number;
  effort?: Effort;
  temperature?: number;
}

export interface ToolCall {
  id: string;
  name: string;
  args: Record<string, unknown>;
}

export interface PartialToolCall {
  name: string;
  /** The argument text as received, which did not parse. */
  rawArgs: string;
}

export interface TokenUsage {
  inputTokens: number;
  outputTokens: number;
}

export type FinishReason = "stop" | "length" | "tool_calls" | "refusal" | "error";

export interface ChatResult {
  text: string;
  reasoning?: string;
  toolCalls: ToolCall[];
  partialToolCalls?: PartialToolCall[];
  finishReason: FinishReason;
  usage?: TokenUsage;
  model: string;
}

export interface ModelCapabilities {
  vision: boolean;
  tools: boolean;
  reasoning: boolean;
}

export type ProviderEvent =
  | { type: "text_delta"; text: string }
  | { type: "reasoning_delta"; text: string }
  | { type: "tool_call_delta"; index: number; name?: string; argsChars: number }
  | { type: "tool_call"; call: ToolCall }
  | { type: "usage"; usage: TokenUsage }
  | { type: "error"; message: string; retryable?: boolean }
  | { type: "done"; finishReason: FinishReason };

export interface ProviderClient {
  /** The preset's label, " · " and the model id. */
  readonly name: string;
  readonly capabilities: ModelCapabilities;
  /** Never throws for provider, network or stream failures: they arrive as events. */
  stream(request: ChatRequest, onEvent: (event: ProviderEvent) => void, signal?: AbortSignal): Promise<ChatResult>;
}

export interface AssistantSettings {
  chatProvider: string;
  chatModel: string;
  effort: Effort;
  /** Base URLs the user entered, by preset id. */
  baseUrl?: Record<string, string>;
  visionProvider?: string;
  visionModel?: string;
  temperature?: number;
}

export interface ModelInfo {
  id: string;
  label: string;
  capabilities: ModelCapabilities;
}

export interface ProviderInfo {
  id: string;
  label: string;
  models: ModelInfo[];
  /** Absent for the Gemini wire: it offers no base-URL field. */
  defaultBaseUrl?: string;
  allowsCustomModel: boolean;
}

/**
 * The facade through which the front-end reaches providers, models, settings
 * and keys. It keeps nothing in memory: settings and keys are read afresh on
 * every call, so a saved change applies to the next request. Everything but
 * the fixed provider list is asynchronous and reports failure by rejecting.
 */
export interface AssistantHost {
  listProviders(): ProviderInfo[];
  listModels(providerId: string, baseUrl?: string): Promise<ModelInfo[]>;
  loadSettings(): Promise<AssistantSettings>;
  saveSettings(settings: AssistantSettings): Promise<void>;
  hasApiKey(providerId: string): Promise<boolean>;
  /** `null` or a blank key deletes the stored key. */
  setApiKey(providerId: string, key: string | null): Promise<void>;
  getChatProvider(): Promise<ProviderClient | null>;
  getVisionProvider(): Promise<ProviderClient | null>;
}
