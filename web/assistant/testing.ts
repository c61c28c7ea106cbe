// A scripted provider client and a small assistant host for this folder's tests.
import type { AssistantHost, AssistantSettings, ChatRequest, ChatResult, ProviderClient, ProviderEvent } from "../host";

export type Step = ProviderEvent | { wait: number } | "hang";

export interface Script {
  steps?: Step[];
  result?: Partial<ChatResult>;
}

export interface Scripted extends ProviderClient {
  requests: ChatRequest[];
  signals: AbortSignal[];
  /** Scripts for the next streams, in order; the last one repeats. */
  scripts: Script[];
}

function sleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    signal.addEventListener("abort", () => (clearTimeout(timer), resolve()), { once: true });
  });
}

export function scriptedClient(scripts: Script[], caps: Partial<ProviderClient["capabilities"]> = {}, name = "Fake · m1"): Scripted {
  const client: Scripted = {
    name,
    capabilities: { vision: false, tools: true, reasoning: false, ...caps },
    requests: [],
    signals: [],
    scripts,
    async stream(request, onEvent, signal) {
      client.requests.push(request);
      client.signals.push(signal!);
      const script = client.scripts.length > 1 ? client.scripts.shift()! : client.scripts[0]!;
      const done = (): ChatResult => ({ text: "", toolCalls: [], finishReason: "stop", model: "m1", ...script.result });
      for (const step of script.steps ?? []) {
        if (signal!.aborted) break;
        if (step === "hang") await sleep(1e9, signal!);
        else if ("wait" in step) await sleep(step.wait, signal!);
        else onEvent(step);
      }
      return signal!.aborted ? { ...done(), finishReason: "stop" } : done();
    },
  };
  return client;
}

export interface HostParts {
  chat?: ProviderClient | null;
  vision?: ProviderClient | null;
  settings?: Partial<AssistantSettings>;
  failChat?: Error;
  failVision?: Error;
}

export function fakeHost(parts: HostParts): AssistantHost {
  return {
    listProviders: () => [{ id: "custom", label: "Custom", models: [], defaultBaseUrl: "http://127.0.0.1:9/v1", allowsCustomModel: true }],
    listModels: async () => [],
    loadSettings: async () => ({ chatProvider: "custom", chatModel: "m1", effort: "medium", ...parts.settings }),
    saveSettings: async () => {},
    hasApiKey: async () => true,
    setApiKey: async () => {},
    getChatProvider: async () => {
      if (parts.failChat) throw parts.failChat;
      return parts.chat ?? null;
    },
    getVisionProvider: async () => {
      if (parts.failVision) throw parts.failVision;
      return parts.vision ?? null;
    },
  };
}
