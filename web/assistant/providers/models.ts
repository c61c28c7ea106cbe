// The models a provider reports, merged with what its preset knows of them.

import type { ModelInfo } from "../../host";
import { formatMessage } from "../../i18n";
import { readCappedBody } from "./body";
import { providerErrorFromResponse } from "./errors";
import type { ProviderPreset } from "./presets";
import { redactError, redactSecrets } from "./redact";
import { isRecord, textOf, type FetchFunction } from "./stream";

/** A model list is read up to this many bytes; a longer one is refused. */
export const MODEL_LIST_LIMIT = 4 * 1024 * 1024;

// Ids on the "openai" listing that name no chat model.
const NOT_CHAT = /embed|tts|whisper|transcri|dall-e|image|moderation|audio|realtime|davinci|babbage|codex|search|similarity|edit/i;

export interface ListModelsOptions {
  preset: ProviderPreset;
  /** Resolved. */
  baseUrl: string;
  key?: string | null;
  fetch: FetchFunction;
}

/** The reported {id, label?} entries, before merging with the preset. */
function reportedModels(preset: ProviderPreset, json: unknown): { id: string; label?: string }[] {
  if (!isRecord(json)) return [];
  if (preset.wire === "gemini") {
    const entries = Array.isArray(json.models) ? json.models : [];
    return entries.flatMap((entry: unknown) => {
      if (!isRecord(entry) || textOf(entry.name) === "") return [];
      const methods = Array.isArray(entry.supportedGenerationMethods) ? entry.supportedGenerationMethods : [];
      if (!methods.includes("generateContent")) return [];
      const label = textOf(entry.displayName);
      return [{ id: textOf(entry.name).replace(/^models\//, ""), ...(label ? { label } : {}) }];
    });
  }
  const entries = Array.isArray(json.data) ? json.data : [];
  return entries.flatMap((entry: unknown) => {
    const id = isRecord(entry) ? textOf(entry.id) : "";
    if (id === "" || (preset.id === "openai" && NOT_CHAT.test(id))) return [];
    return [{ id }];
  });
}

/** The provider's answer as JSON, read up to the limit. */
async function readModelList(response: Response): Promise<unknown> {
  const { bytes, complete } = await readCappedBody(response, MODEL_LIST_LIMIT);
  if (!complete) {
    throw new Error(
      formatMessage("assistant.models.tooLarge", "The model list is too large (more than {size} MB).", { size: MODEL_LIST_LIMIT / (1024 * 1024) }),
    );
  }
  try {
    return JSON.parse(new TextDecoder().decode(bytes));
  } catch {
    throw new Error(formatMessage("assistant.models.unreadable", "The model list could not be read: the provider's answer is not JSON."));
  }
}

/** Throws a ProviderHttpError for an unsuccessful answer; no error carries the key. */
export async function listProviderModels(options: ListModelsOptions): Promise<ModelInfo[]> {
  const sent = options.key ? [`Bearer ${options.key}`] : [];
  try {
    return await listModels(options, (text) => redactSecrets(text, options.key, sent));
  } catch (error) {
    throw redactError(error, options.key, sent);
  }
}

async function listModels({ preset, baseUrl, key, fetch }: ListModelsOptions, redact: (text: string) => string): Promise<ModelInfo[]> {
  const headers: Record<string, string> = { accept: "application/json" };
  const gemini = preset.wire === "gemini";
  if (key) {
    if (gemini) headers["x-goog-api-key"] = key;
    else headers.authorization = `Bearer ${key}`;
  }
  const response = await fetch(baseUrl + (gemini ? "/models?pageSize=1000" : "/models"), { method: "GET", headers });
  if (!response.ok) throw await providerErrorFromResponse(response, redact);
  const reported = reportedModels(preset, await readModelList(response));

  const seen = new Set<string>();
  const listed: ModelInfo[] = [];
  const others: ModelInfo[] = [];
  for (const { id, label } of reported) {
    if (seen.has(id)) continue;
    seen.add(id);
    const known = preset.models.find((m) => m.id === id);
    if (known) listed.push(known);
    else others.push({ id, label: label && label !== id ? `${label} (${id})` : id, capabilities: preset.customCapabilities });
  }
  listed.sort((a, b) => preset.models.indexOf(a) - preset.models.indexOf(b));
  others.sort((a, b) => a.id.localeCompare(b.id));
  return [...listed, ...others];
}
