// Test helpers: the loopback fake provider and a client run that records events.
import { afterAll, beforeAll, beforeEach } from "vitest";
import type { ChatRequest, ChatResult, ModelCapabilities, ProviderClient, ProviderEvent } from "../../host";
import { startFakeProvider, type FakeProvider } from "../../../tests/fake-provider/server.mjs";
import { FULL_CAPABILITIES } from "./presets";
import type { ProviderClientConfig } from "./stream";

export { sse, splitBytes, type FakeProvider } from "../../../tests/fake-provider/server.mjs";

/** One fake provider for the file, with its script and records cleared before each test. */
export function useFakeProvider(): () => FakeProvider {
  let fake: FakeProvider | undefined;
  beforeAll(async () => {
    fake = await startFakeProvider();
  });
  afterAll(async () => {
    await fake?.close();
  });
  beforeEach(() => fake?.reset());
  return () => fake!;
}

export const KEY = "sk-test-0123";

export function clientConfig(fake: FakeProvider, overrides: Partial<ProviderClientConfig> = {}): ProviderClientConfig {
  return {
    label: "Fake",
    baseUrl: fake.url + "/v1",
    model: "m-1",
    capabilities: FULL_CAPABILITIES,
    getKey: async () => KEY,
    fetch: (url, init) => fetch(url, init),
    ...overrides,
  };
}

export function capabilities(overrides: Partial<ModelCapabilities>): ModelCapabilities {
  return { ...FULL_CAPABILITIES, ...overrides };
}

export const PLAIN: ChatRequest = { system: "Be brief.", messages: [{ role: "user", parts: [{ type: "text", text: "Hi" }] }] };

export const TOOL = {
  name: "propose_rows",
  description: "Proposes rows.",
  parameters: {
    type: "object",
    additionalProperties: false,
    properties: { finding: { type: ["integer", "null"], minimum: 0 }, rows: { type: "array", items: { type: "string" } } },
    required: ["rows"],
  },
};

/** A PNG signature and a few more bytes. */
export const IMAGE = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 1, 2, 255);

export interface Run {
  events: ProviderEvent[];
  result: ChatResult;
}

export async function run(client: ProviderClient, request: ChatRequest = PLAIN, signal?: AbortSignal): Promise<Run> {
  const events: ProviderEvent[] = [];
  const result = await client.stream(request, (e) => events.push(e), signal);
  return { events, result };
}
