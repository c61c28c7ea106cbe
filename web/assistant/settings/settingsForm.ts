// What the assistant settings dialog edits and does, apart from drawing it:
// the settings being edited, the key states, the model lists fetched from the
// providers, Test connection and Save. A stored key is never read back: only
// whether one is stored.
import { signal } from "@preact/signals";
import type { AssistantHost, AssistantSettings, ModelInfo, ProviderInfo } from "../../host";
import { formatMessage } from "../../i18n";

export type ModelRole = "chat" | "vision";

export interface ModelList {
  status: "loading" | "ok" | "error";
  models: ModelInfo[];
  error?: string;
}

export interface TestStatus {
  status: "testing" | "ok" | "error";
  message: string;
}

/** The model field of one role as the dialog draws it. */
export interface ModelFieldState {
  provider: ProviderInfo;
  model: string;
  offered: ModelInfo[];
  customMode: boolean;
  list: ModelList | undefined;
}

/**
 * Counts the changes this dialog made to the stored settings and keys, wherever
 * it was opened from, so the views that depend on them look again.
 */
export const assistantSettingsChanges = signal(0);
const changed = () => assistantSettingsChanges.value++;

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export class AssistantSettingsForm {
  readonly providers: readonly ProviderInfo[];
  /** Null until loaded from the host. */
  readonly settings = signal<AssistantSettings | null>(null);
  readonly loadError = signal<string | null>(null);
  readonly keyStored = signal<Readonly<Record<string, boolean>>>({});
  readonly keyInput = signal<Readonly<Record<string, string>>>({});
  readonly saving = signal(false);
  readonly saveError = signal<string | null>(null);
  readonly lists = signal<Readonly<Record<string, ModelList>>>({});
  readonly custom = signal<Readonly<Record<ModelRole, boolean>>>({ chat: false, vision: false });
  readonly test = signal<TestStatus | null>(null);

  constructor(readonly host: AssistantHost) {
    this.providers = host.listProviders();
  }

  /** Loads the settings, then asks for each provider in turn whether a key is stored. */
  async open(): Promise<void> {
    try {
      this.settings.value = await this.host.loadSettings();
    } catch (error) {
      this.loadError.value = messageOf(error);
      return;
    }
    for (const p of this.providers) {
      try {
        const stored = await this.host.hasApiKey(p.id);
        this.keyStored.value = { ...this.keyStored.peek(), [p.id]: stored };
      } catch {
        // A key store that cannot be asked shows the key as not set; Test connection tells why.
      }
    }
  }

  // ---- derived ------------------------------------------------------------------

  private get current(): AssistantSettings {
    const s = this.settings.peek();
    if (!s) throw new Error("The settings are not loaded yet");
    return s;
  }

  chatProvider(): ProviderInfo {
    const id = this.settings.value?.chatProvider;
    return this.providers.find((p) => p.id === id) ?? this.providers[0]!;
  }

  visionProvider(): ProviderInfo | null {
    const id = this.settings.value?.visionProvider;
    return this.providers.find((p) => p.id === id) ?? null;
  }

  /** The base URL in use: the one typed for the provider, else its default; none for the Gemini wire. */
  baseUrl(p: ProviderInfo): string | undefined {
    if (p.defaultBaseUrl === undefined) return undefined;
    return this.settings.value?.baseUrl?.[p.id] ?? p.defaultBaseUrl;
  }

  listKey(p: ProviderInfo): string {
    return `${p.id}|${this.baseUrl(p) ?? ""}`;
  }

  keyAvailable(p: ProviderInfo = this.chatProvider()): boolean {
    return this.keyStored.value[p.id] === true || (this.keyInput.value[p.id] ?? "").trim() !== "";
  }

  canSave(): boolean {
    const s = this.settings.value;
    return s !== null && s.chatModel !== "" && this.keyAvailable();
  }

  modelField(role: ModelRole): ModelFieldState | null {
    const s = this.settings.value;
    const provider = role === "chat" ? this.chatProvider() : this.visionProvider();
    if (!s || !provider) return null;
    const model = (role === "chat" ? s.chatModel : s.visionModel) ?? "";
    const list = this.lists.value[this.listKey(provider)];
    let offered = list?.status === "ok" && list.models.length > 0 ? list.models : provider.models;
    if (role === "vision") {
      const listed = new Set(provider.models.map((m) => m.id));
      offered = offered.filter((m) => m.capabilities.vision || !listed.has(m.id));
    }
    const customMode =
      provider.allowsCustomModel && (this.custom.value[role] || (model !== "" && !offered.some((m) => m.id === model)));
    return { provider, model, offered, customMode, list };
  }

  // ---- editing ------------------------------------------------------------------

  private change(patch: Partial<AssistantSettings>): void {
    this.settings.value = { ...this.current, ...patch };
  }

  private setCustom(role: ModelRole, on: boolean): void {
    this.custom.value = { ...this.custom.peek(), [role]: on };
  }

  setChatProvider(id: string): void {
    const p = this.providers.find((x) => x.id === id);
    if (!p) return;
    this.test.value = null;
    this.setCustom("chat", false);
    this.change({ chatProvider: id, chatModel: p.models[0]?.id ?? "" });
  }

  /** "" is "Same as chat provider". */
  setVisionProvider(id: string): void {
    this.setCustom("vision", false);
    const p = this.providers.find((x) => x.id === id);
    if (!p) {
      const { visionProvider: _p, visionModel: _m, ...rest } = this.current;
      this.settings.value = rest;
      return;
    }
    this.change({ visionProvider: id, visionModel: p.models.find((m) => m.capabilities.vision)?.id ?? "" });
  }

  private setModel(role: ModelRole, model: string): void {
    this.change(role === "chat" ? { chatModel: model } : { visionModel: model });
  }

  /** A model chosen from the list. */
  chooseModel(role: ModelRole, id: string): void {
    this.setCustom(role, false);
    this.setModel(role, id);
  }

  /** "Other (type a model id)…": a model of the list is cleared, a typed one is kept. */
  chooseOther(role: ModelRole): void {
    const field = this.modelField(role);
    this.setCustom(role, true);
    if (field && field.offered.some((m) => m.id === field.model)) this.setModel(role, "");
  }

  typeModel(role: ModelRole, id: string): void {
    this.setModel(role, id);
  }

  setBaseUrl(p: ProviderInfo, url: string): void {
    this.change({ baseUrl: { ...this.current.baseUrl, [p.id]: url } });
  }

  setEffort(effort: AssistantSettings["effort"]): void {
    this.change({ effort });
  }

  setKeyInput(providerId: string, text: string): void {
    this.keyInput.value = { ...this.keyInput.peek(), [providerId]: text };
  }

  // ---- host work ----------------------------------------------------------------

  /** Loads the provider's model list unless it is loading, or loaded and not forced. */
  async loadModels(p: ProviderInfo, force = false): Promise<void> {
    const key = this.listKey(p);
    const known = this.lists.peek()[key];
    if (known?.status === "loading" || (known?.status === "ok" && !force)) return;
    const setList = (list: ModelList) => (this.lists.value = { ...this.lists.peek(), [key]: list });
    setList({ status: "loading", models: known?.models ?? [] });
    try {
      setList({ status: "ok", models: await this.host.listModels(p.id, this.baseUrl(p)) });
    } catch (error) {
      setList({ status: "error", models: known?.models ?? [], error: messageOf(error) });
    }
  }

  /** Stores a typed key; throws what the key store says. */
  async saveTypedKey(providerId: string): Promise<void> {
    const typed = (this.keyInput.peek()[providerId] ?? "").trim();
    if (typed === "") return;
    await this.host.setApiKey(providerId, typed);
    this.keyStored.value = { ...this.keyStored.peek(), [providerId]: true };
    this.setKeyInput(providerId, "");
    changed();
  }

  async removeKey(providerId: string): Promise<void> {
    await this.host.setApiKey(providerId, null);
    this.keyStored.value = { ...this.keyStored.peek(), [providerId]: false };
    changed();
  }

  async testConnection(): Promise<void> {
    const p = this.chatProvider();
    this.test.value = {
      status: "testing",
      message: formatMessage("assistantSettings.contacting", "Contacting {provider}…", { provider: p.label }),
    };
    try {
      await this.saveTypedKey(p.id);
      const models = await this.host.listModels(p.id, this.baseUrl(p));
      this.lists.value = { ...this.lists.peek(), [this.listKey(p)]: { status: "ok", models } };
      const before = this.current.chatModel;
      if (before === "" && models.length > 0) this.change({ chatModel: models[0]!.id });
      const state = before === "" ? "none" : models.some((m) => m.id === before) ? "found" : "missing";
      this.test.value = {
        status: "ok",
        message: formatMessage(
          "assistantSettings.connected",
          'Connected — {count, plural, one {# model} other {# models}} available{state, select, found {, "{model}" is one of them} missing {; "{model}" was not listed (it may still work)} other {}}.',
          { count: models.length, model: before, state },
        ),
      };
    } catch (error) {
      this.test.value = {
        status: "error",
        message: formatMessage("assistantSettings.connectionFailed", "Connection failed: {error}", { error: messageOf(error) }),
      };
    }
  }

  /** Stores typed keys and the settings; false (with the reason shown) when the key store or the settings store failed. */
  async save(): Promise<boolean> {
    if (this.saving.peek()) return false;
    this.saving.value = true;
    this.saveError.value = null;
    try {
      await this.saveTypedKey(this.chatProvider().id);
      const vision = this.visionProvider();
      if (vision) await this.saveTypedKey(vision.id);
      await this.host.saveSettings(this.current);
      changed();
      return true;
    } catch (error) {
      this.saveError.value = formatMessage("assistantSettings.saveFailed", "The settings could not be saved: {error}", {
        error: messageOf(error),
      });
      return false;
    } finally {
      this.saving.value = false;
    }
  }
}
