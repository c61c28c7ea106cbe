// The writing assistant.

// Providers: streamed transport, the three wire clients, presets, model
// listing and the assistant host.
export { readSseEvents } from "./providers/sse";
export { providerErrorFromResponse, ProviderHttpError } from "./providers/errors";
export { ThinkTagSplitter, type SplitText } from "./providers/thinkTags";
export { bytesToBase64 } from "./providers/base64";
export type { FetchFunction, ProviderClientConfig } from "./providers/stream";
export { ChatCompletionsClient } from "./providers/chatCompletions";
export { GeminiClient } from "./providers/gemini";
export { ResponsesClient } from "./providers/responses";
export {
  FULL_CAPABILITIES,
  TEXT_CAPABILITIES,
  PROVIDER_PRESETS,
  findPreset,
  modelCapabilities,
  resolveBaseUrl,
  type ProviderPreset,
  type Wire,
} from "./providers/presets";
export { listProviderModels, type ListModelsOptions } from "./providers/models";
export { createProviderClient, type CreateProviderClientOptions } from "./providers/factory";
export { ASSISTANT_SETTINGS_KEY, DEFAULT_ASSISTANT_SETTINGS, mergeAssistantSettings } from "./providers/settings";
export { createAssistantHost, type AssistantHostConfig } from "./providers/host";
export { createDesktopAssistantHost } from "./providers/desktop";
