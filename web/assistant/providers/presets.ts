// The five providers the assistant can talk to, and what each model can do.

import type { ModelCapabilities, ModelInfo } from "../../host";

type Wire = "responses" | "gemini" | "openai";

export interface ProviderPreset {
  id: string;
  label: string;
  /** "openai" is the Chat Completions wire. */
  wire: Wire;
  defaultBaseUrl: string;
  /** Chat Completions presets only: whether usage reporting is asked for. */
  streamUsage?: boolean;
  allowsCustomModel: boolean;
  /** Assumed for a model id the preset does not list. */
  customCapabilities: ModelCapabilities;
  /** The first is the preset's default model. */
  models: ModelInfo[];
}

export const FULL_CAPABILITIES: ModelCapabilities = Object.freeze({ vision: true, tools: true, reasoning: true });
export const TEXT_CAPABILITIES: ModelCapabilities = Object.freeze({ vision: false, tools: true, reasoning: false });
const TEXT_REASONING: ModelCapabilities = Object.freeze({ ...TEXT_CAPABILITIES, reasoning: true });
const FULL_NO_REASONING: ModelCapabilities = Object.freeze({ ...FULL_CAPABILITIES, reasoning: false });

const model = (id: string, label: string, capabilities: ModelCapabilities): ModelInfo => ({ id, label, capabilities });

// Frozen through and through: callers get the preset's own model entries.
function frozen(presets: ProviderPreset[]): readonly ProviderPreset[] {
  for (const preset of presets) {
    preset.models.forEach((m) => Object.freeze(m));
    Object.freeze(preset.models);
    Object.freeze(preset);
  }
  return Object.freeze(presets);
}

export const PROVIDER_PRESETS: readonly ProviderPreset[] = frozen([
  {
    id: "openai",
    label: "OpenAI",
    wire: "responses",
    defaultBaseUrl: "https://api.openai.com/v1",
    allowsCustomModel: true,
    customCapabilities: FULL_CAPABILITIES,
    models: [
      model("gpt-5.6-luna", "GPT-5.6 Luna", FULL_CAPABILITIES),
      model("gpt-5.6-sol", "GPT-5.6 Sol", FULL_CAPABILITIES),
      model("gpt-5.6-terra", "GPT-5.6 Terra", FULL_CAPABILITIES),
      model("gpt-5.5", "GPT-5.5", FULL_CAPABILITIES),
      model("gpt-5.4", "GPT-5.4", FULL_CAPABILITIES),
      model("gpt-5.4-mini", "GPT-5.4 mini", FULL_CAPABILITIES),
      model("gpt-4.1", "GPT-4.1", FULL_NO_REASONING),
    ],
  },
  {
    id: "gemini",
    label: "Google Gemini",
    wire: "gemini",
    defaultBaseUrl: "https://generativelanguage.googleapis.com/v1beta",
    allowsCustomModel: true,
    customCapabilities: FULL_CAPABILITIES,
    models: [
      model("gemini-3.8-flash", "Gemini 3.8 Flash", FULL_CAPABILITIES),
      model("gemini-3.1-pro-preview", "Gemini 3.1 Pro (preview)", FULL_CAPABILITIES),
      model("gemini-flash-latest", "Gemini Flash (latest)", FULL_CAPABILITIES),
      model("gemini-pro-latest", "Gemini Pro (latest)", FULL_CAPABILITIES),
      model("gemini-2.5-pro", "Gemini 2.5 Pro", FULL_CAPABILITIES),
      model("gemini-2.5-flash", "Gemini 2.5 Flash", FULL_CAPABILITIES),
    ],
  },
  {
    id: "deepseek",
    label: "DeepSeek",
    wire: "openai",
    defaultBaseUrl: "https://api.deepseek.com",
    streamUsage: true,
    allowsCustomModel: true,
    customCapabilities: TEXT_CAPABILITIES,
    models: [
      model("deepseek-flash", "DeepSeek Flash (vision)", FULL_CAPABILITIES),
      model("deepseek-v4-pro", "DeepSeek V4 Pro", TEXT_REASONING),
    ],
  },
  {
    id: "minimax",
    label: "MiniMax",
    wire: "openai",
    defaultBaseUrl: "https://api.minimax.io/v1",
    streamUsage: true,
    allowsCustomModel: true,
    customCapabilities: TEXT_CAPABILITIES,
    models: [
      model("MiniMax-M3", "MiniMax M3 (vision)", FULL_CAPABILITIES),
      model("MiniMax-M2.7", "MiniMax M2.7", TEXT_REASONING),
      model("MiniMax-M2.7-highspeed", "MiniMax M2.7 highspeed", TEXT_REASONING),
      model("MiniMax-M2.5", "MiniMax M2.5", TEXT_REASONING),
      model("MiniMax-M2", "MiniMax M2", TEXT_REASONING),
    ],
  },
  {
    id: "custom",
    label: "Custom (OpenAI-compatible)",
    wire: "openai",
    defaultBaseUrl: "http://localhost:11434/v1",
    streamUsage: false,
    allowsCustomModel: true,
    customCapabilities: TEXT_CAPABILITIES,
    models: [],
  },
]);

export function findPreset(id: string): ProviderPreset | undefined {
  return PROVIDER_PRESETS.find((preset) => preset.id === id);
}

export function modelCapabilities(preset: ProviderPreset, modelId: string): ModelCapabilities {
  return preset.models.find((m) => m.id === modelId)?.capabilities ?? preset.customCapabilities;
}

/** The stored URL when not empty, else the preset's, without one trailing slash. */
export function resolveBaseUrl(preset: ProviderPreset, stored?: string | null): string {
  const url = stored ? stored : preset.defaultBaseUrl;
  return url.endsWith("/") ? url.slice(0, -1) : url;
}
