// The assistant host: the one facade through which the front-end reaches the
// providers, their models, the assistant settings and the keys. It keeps
// nothing in memory, so a change saved in the settings applies at once.

import type { AssistantHost, AssistantSettings, ModelInfo, ProviderClient, ProviderInfo } from "../../host";
import { createProviderClient } from "./factory";
import { listProviderModels } from "./models";
import { findPreset, PROVIDER_PRESETS, resolveBaseUrl } from "./presets";
import { mergeAssistantSettings, storedBaseUrl } from "./settings";
import type { FetchFunction } from "./stream";

export interface AssistantHostConfig {
  /** The stored settings object, or none when absent or unreadable. */
  loadSettings(): unknown;
  saveSettings(settings: AssistantSettings): void | Promise<void>;
  /** The provider's key, or none. */
  getKey(providerId: string): Promise<string | null | undefined>;
  /** Stores the key; none deletes it. */
  setKey(providerId: string, key: string | null): Promise<void>;
  fetch: FetchFunction;
}

export function createAssistantHost(config: AssistantHostConfig): AssistantHost {
  const loadSettings = async () => mergeAssistantSettings(await config.loadSettings());

  // No key, no client: this holds for the custom server too.
  const clientFor = async (providerId: string, model: string, settings: AssistantSettings): Promise<ProviderClient | null> => {
    if (!findPreset(providerId)) return null;
    if (!(await config.getKey(providerId))) return null;
    return createProviderClient({
      providerId,
      model,
      baseUrl: storedBaseUrl(settings, providerId),
      getKey: () => config.getKey(providerId),
      fetch: config.fetch,
    });
  };

  return {
    listProviders(): ProviderInfo[] {
      return PROVIDER_PRESETS.map((preset) => ({
        id: preset.id,
        label: preset.label,
        models: preset.models as ModelInfo[],
        // The Gemini wire offers no base-URL field.
        ...(preset.wire === "gemini" ? {} : { defaultBaseUrl: preset.defaultBaseUrl }),
        allowsCustomModel: preset.allowsCustomModel,
      }));
    },

    async listModels(providerId, baseUrl) {
      const preset = findPreset(providerId);
      if (!preset) throw new Error("Unknown provider: " + providerId);
      const key = await config.getKey(providerId);
      if (!key && providerId !== "custom") throw new Error("No API key stored");
      const url = baseUrl ?? storedBaseUrl(await loadSettings(), providerId);
      return listProviderModels({ preset, baseUrl: resolveBaseUrl(preset, url), key, fetch: config.fetch });
    },

    loadSettings,

    async saveSettings(settings) {
      await config.saveSettings(settings);
    },

    async hasApiKey(providerId) {
      return !!(await config.getKey(providerId));
    },

    async setApiKey(providerId, key) {
      await config.setKey(providerId, key !== null && key.trim() !== "" ? key : null);
    },

    async getChatProvider() {
      const settings = await loadSettings();
      return clientFor(settings.chatProvider, settings.chatModel, settings);
    },

    async getVisionProvider() {
      const settings = await loadSettings();
      if (settings.visionProvider && settings.visionModel) {
        const vision = await clientFor(settings.visionProvider, settings.visionModel, settings);
        if (vision) return vision;
      }
      const chat = await clientFor(settings.chatProvider, settings.chatModel, settings);
      return chat?.capabilities.vision ? chat : null;
    },
  };
}
