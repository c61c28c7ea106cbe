// The writing assistant: the assistant host, the session and the types its
// callers see, the Assistant panel and the assistant settings dialog.
export { createAssistantHost } from "./providers/host";
export { createDesktopAssistantHost } from "./providers/desktop";
export type { RowsProposal } from "./proposal";
export type { ConversationMessage } from "./conversation";
export { AssistantSession, assistantSession, startAssistantSession } from "./session";
export { assistantPanel } from "./panel/definition";
export { bringAssistantPanelForward } from "./panel/showing";
export { AssistantSettingsDialog } from "./settings/AssistantSettingsDialog";
