// The assistant host of the desktop: settings in local storage, keys in the
// system's credential store through the native key commands, and HTTP made by
// the native side (its body streams to the page as it arrives).

import { loadFramework, type AssistantHost, type AssistantSettings } from "../../host";
import { createAssistantHost } from "./host";
import { ASSISTANT_SETTINGS_KEY } from "./settings";

function readStoredSettings(): unknown {
  try {
    const text = localStorage.getItem(ASSISTANT_SETTINGS_KEY);
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

export function createDesktopAssistantHost(): AssistantHost {
  return createAssistantHost({
    loadSettings: readStoredSettings,
    saveSettings(settings: AssistantSettings) {
      localStorage.setItem(ASSISTANT_SETTINGS_KEY, JSON.stringify(settings));
    },
    async getKey(providerId) {
      const { invoke } = await loadFramework();
      const key = await invoke<unknown>("assistant_get_key", { providerId });
      return typeof key === "string" ? key : null;
    },
    async setKey(providerId, key) {
      const { invoke } = await loadFramework();
      await invoke("assistant_set_key", { providerId, key });
    },
    async fetch(url, init) {
      const { fetch } = await loadFramework();
      return fetch(url, init);
    },
  });
}

// Under WebDriver the end-to-end tests reach the assistant's modules through
// this loader, as they reach the framework's; it exists only when the host
// says it is being automated.
if (typeof window !== "undefined" && window.__QUILLET_IPC__?.automation) {
  (window as unknown as { __quilletAssistant?: () => Promise<unknown> }).__quilletAssistant = () => import("../automation");
}
