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
export { AssistantSession, assistantSession, type ContextChoice } from "./session";
// ---- end of protocol, proposals and session ---------------------------------
