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

// ---- protocol, proposals and session ----------------------------------------
export { buildAssistantContext, type AssistantContext, type ContextImage, type ContextOptions } from "./context";
export { buildSystemPrompt, buildJsonOnlySystemPrompt, type PromptRowType } from "./systemPrompt";
export { ROW_SCHEMA, ASSISTANT_TOOLS, JSON_ONLY_INSTRUCTION, QUICK_ACTIONS, type QuickAction, type QuickActionKey } from "./tools";
export * from "./proposal";
export { validateToolCall, type ValidationContext } from "./validate";
export { extractJsonToolCall, type ExtractedCall } from "./extractJson";
export { repairTruncatedJson } from "./repairJson";
export { attachSnapshots, rebaseRowOperations, type RebaseResult } from "./rebase";
export { ApplyRowsCommand, CreateDocumentsCommand, rowFromProposal, type DocumentToCreate } from "./applyCommands";
export { fixFindingsRequest, makeProposal } from "./reply";
export { ASSISTANT_TIMEOUT_MS, HISTORY_LIMIT, MAX_TOKENS } from "./request";
export type { Activity, AttachedContext, ConversationMessage, Phase, SendOptions, StoredConversation } from "./conversation";
export { AssistantSession, assistantSession, startAssistantSession, type ContextChoice, type SessionOptions } from "./session";
// ---- end of protocol, proposals and session ---------------------------------

// The Assistant panel and the assistant settings dialog.
export { assistantPanel } from "./panel/definition";
export { bringAssistantPanelForward } from "./panel/showing";
export { AssistantSettingsDialog, type AssistantSettingsDialogProps } from "./settings/AssistantSettingsDialog";
