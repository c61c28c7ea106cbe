// What the end-to-end tests and benchmarks reach through
// window.__quilletAssistant when the host says the page is being automated
// (see providers/desktop.ts).
export { createDesktopAssistantHost } from "./providers/desktop";
export { createProviderClient } from "./providers/factory";
export { listProviderModels } from "./providers/models";
export { PROVIDER_PRESETS } from "./providers/presets";
export { assistantSession, startAssistantSession } from "./session";
