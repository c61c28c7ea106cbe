// The assistant's stored choices, read over their defaults.

import type { AssistantSettings, Effort } from "../../host";
import { isRecord } from "./stream";

export const ASSISTANT_SETTINGS_KEY = "braille-assistant-settings";

export const DEFAULT_ASSISTANT_SETTINGS: Readonly<AssistantSettings> = Object.freeze({
  chatProvider: "openai",
  chatModel: "gpt-5.6-luna",
  effort: "medium",
});

const EFFORTS: readonly string[] = ["low", "medium", "high"] satisfies Effort[];

/**
 * The defaults with each member replaced by its stored value. A stored value
 * of the wrong type counts as absent, and so does anything that is not an
 * object; unknown members are dropped.
 */
export function mergeAssistantSettings(stored: unknown): AssistantSettings {
  const settings: AssistantSettings = { ...DEFAULT_ASSISTANT_SETTINGS };
  if (!isRecord(stored)) return settings;
  const text = (name: string) => (typeof stored[name] === "string" ? (stored[name] as string) : undefined);

  settings.chatProvider = text("chatProvider") ?? settings.chatProvider;
  settings.chatModel = text("chatModel") ?? settings.chatModel;
  const effort = text("effort");
  if (effort !== undefined && EFFORTS.includes(effort)) settings.effort = effort as Effort;
  if (isRecord(stored.baseUrl)) {
    // fromEntries defines own members, so a stored "__proto__" stays a plain key.
    settings.baseUrl = Object.fromEntries(Object.entries(stored.baseUrl).filter(([, url]) => typeof url === "string")) as Record<string, string>;
  }
  const visionProvider = text("visionProvider");
  if (visionProvider !== undefined) settings.visionProvider = visionProvider;
  const visionModel = text("visionModel");
  if (visionModel !== undefined) settings.visionModel = visionModel;
  if (typeof stored.temperature === "number" && Number.isFinite(stored.temperature)) settings.temperature = stored.temperature;
  return settings;
}

/** The stored base URL of a provider, if any. */
export function storedBaseUrl(settings: AssistantSettings, providerId: string): string | undefined {
  const urls = settings.baseUrl;
  return urls && Object.hasOwn(urls, providerId) ? urls[providerId] : undefined;
}
