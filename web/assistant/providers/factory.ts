// Turns a provider id and a model id into the client of the preset's wire.

import type { ProviderClient } from "../../host";
import { ChatCompletionsClient } from "./chatCompletions";
import { GeminiClient } from "./gemini";
import { findPreset, modelCapabilities, resolveBaseUrl } from "./presets";
import { ResponsesClient } from "./responses";
import type { FetchFunction, ProviderClientConfig } from "./stream";

export interface CreateProviderClientOptions {
  providerId: string;
  model: string;
  /** The stored base URL, if any. */
  baseUrl?: string | null;
  getKey: ProviderClientConfig["getKey"];
  fetch: FetchFunction;
}

/** Null when no preset has the id or the model id is empty. */
export function createProviderClient(options: CreateProviderClientOptions): ProviderClient | null {
  const preset = findPreset(options.providerId);
  if (!preset || options.model === "") return null;
  const config: ProviderClientConfig = {
    label: preset.label,
    baseUrl: resolveBaseUrl(preset, options.baseUrl),
    model: options.model,
    capabilities: modelCapabilities(preset, options.model),
    getKey: options.getKey,
    fetch: options.fetch,
  };
  switch (preset.wire) {
    case "gemini":
      return new GeminiClient(config);
    case "responses":
      return new ResponsesClient(config);
    case "openai":
      return new ChatCompletionsClient({ ...config, streamUsage: preset.streamUsage });
  }
}
