// The assistant settings dialog: provider, API key, model, Test connection,
// and under Advanced the base URL, a vision provider and the reasoning effort.
import { useEffect, useId, useMemo, useRef, useState } from "preact/hooks";
import type { AssistantHost, Effort, ProviderInfo } from "../../host";
import { formatMessage } from "../../i18n";
import { ModalFrame } from "../../output";
import { AssistantSettingsForm, type ModelRole } from "./settingsForm";

export interface AssistantSettingsDialogProps {
  host: AssistantHost;
  /** Called once when the dialog closes; true when the settings were saved. */
  onClose(saved: boolean): void;
}

const OTHER = "\u0000other";

function ModelField({ form, role }: { form: AssistantSettingsForm; role: ModelRole }) {
  const id = useId();
  const field = form.modelField(role);
  if (!field) return null;
  const { provider, model, offered, customMode, list } = field;
  const loading = list?.status === "loading";
  const load = () => void form.loadModels(provider);
  return (
    <div class="print-dialog__field">
      <label class="print-dialog__label" for={id}>
        {formatMessage("assistantSettings.model", "Model")}
      </label>
      <div class="assistant-settings__row">
        <select
          id={id}
          class="print-dialog__select"
          value={customMode ? OTHER : model}
          onFocus={load}
          onMouseDown={load}
          onChange={(e) => {
            const value = e.currentTarget.value;
            if (value === OTHER) form.chooseOther(role);
            else form.chooseModel(role, value);
          }}
        >
          {offered.length === 0 && !customMode && <option value="">{formatMessage("assistantSettings.noModelsOption", "— no models —")}</option>}
          {offered.map((m) => (
            <option key={m.id} value={m.id}>
              {m.label}
            </option>
          ))}
          {provider.allowsCustomModel && <option value={OTHER}>{formatMessage("assistantSettings.otherModel", "Other (type a model id)…")}</option>}
        </select>
        <button
          type="button"
          class="assistant-settings__reload"
          title={formatMessage("assistantSettings.reloadTitle", "Reload the model list from the provider")}
          aria-label={formatMessage("assistantSettings.reload", "Reload models")}
          disabled={loading}
          onClick={() => void form.loadModels(provider, true)}
        >
          ↻
        </button>
      </div>
      {customMode && (
        <input
          type="text"
          class="print-dialog__input"
          aria-label={formatMessage("assistantSettings.customModel", "Custom model id")}
          placeholder={formatMessage("assistantSettings.customModelPlaceholder", "model id")}
          value={model}
          onInput={(e) => form.typeModel(role, e.currentTarget.value)}
        />
      )}
      {list?.status === "loading" && <div class="settings-dialog__hint">{formatMessage("assistantSettings.loadingModels", "Loading models…")}</div>}
      {list?.status === "error" && (
        <div class="settings-dialog__hint assistant-settings__error">
          {formatMessage("assistantSettings.modelsFailed", "Could not load models: {error}", { error: list.error ?? "" })}
        </div>
      )}
      {list?.status === "ok" && (
        <div class="settings-dialog__hint">
          {list.models.length > 0
            ? formatMessage("assistantSettings.modelsFromApi", "{count, plural, one {# model} other {# models}} from the API", {
                count: list.models.length,
              })
            : formatMessage("assistantSettings.noModels", "The API returned no models")}
        </div>
      )}
      {customMode && model !== "" && (
        <div class="settings-dialog__hint">
          {formatMessage(
            "assistantSettings.customModelHint",
            "Custom model id — capabilities are assumed from the {provider} preset; use Test connection to check it is listed.",
            { provider: provider.label },
          )}
        </div>
      )}
    </div>
  );
}

function KeyField({ form, provider, label }: { form: AssistantSettingsForm; provider: ProviderInfo; label: string }) {
  const id = useId();
  const stored = form.keyStored.value[provider.id] === true;
  const [error, setError] = useState<string | null>(null);
  const remove = () =>
    form.removeKey(provider.id).then(
      () => setError(null),
      (e: unknown) => setError(e instanceof Error ? e.message : String(e)),
    );
  return (
    <div class="print-dialog__field">
      <label class="print-dialog__label" for={id}>
        {label}
      </label>
      <div class="assistant-settings__row">
        <input
          id={id}
          type="password"
          autoComplete="off"
          class="print-dialog__input"
          aria-label={formatMessage("assistantSettings.providerKey", "{provider} API key", { provider: provider.label })}
          placeholder={
            stored
              ? formatMessage("assistantSettings.keyStoredPlaceholder", "Key stored — paste to replace")
              : formatMessage("assistantSettings.apiKey", "API key")
          }
          value={form.keyInput.value[provider.id] ?? ""}
          onInput={(e) => form.setKeyInput(provider.id, e.currentTarget.value)}
        />
        {stored && (
          <button type="button" class="print-dialog__btn assistant-settings__btn" onClick={() => void remove()}>
            {formatMessage("common.remove", "Remove")}
          </button>
        )}
        <span class={stored ? "assistant-settings__key assistant-settings__key--stored" : "assistant-settings__key"}>
          {stored
            ? `● ${formatMessage("assistantSettings.keyStored", "stored")}`
            : `○ ${formatMessage("assistantSettings.keyNotSet", "not set")}`}
        </span>
      </div>
      {error !== null && (
        <div class="settings-dialog__hint assistant-settings__error" role="alert">
          {error}
        </div>
      )}
    </div>
  );
}

function Advanced({ form }: { form: AssistantSettingsForm }) {
  const ids = { base: useId(), vision: useId(), effort: useId() };
  const chat = form.chatProvider();
  const vision = form.visionProvider();
  const base = form.baseUrl(chat);
  const effort = form.settings.value?.effort ?? "medium";
  const visionChoices = form.providers.filter((p) => p.allowsCustomModel || p.models.some((m) => m.capabilities.vision));
  return (
    <div class="assistant-settings__advanced">
      {base !== undefined && (
        <div class="print-dialog__field">
          <label class="print-dialog__label" for={ids.base}>
            {formatMessage("assistantSettings.baseUrl", "Base URL")}
          </label>
          <input
            id={ids.base}
            type="text"
            class="print-dialog__input"
            value={base}
            onInput={(e) => form.setBaseUrl(chat, e.currentTarget.value)}
          />
        </div>
      )}
      <fieldset class="assistant-settings__group">
        <legend>{formatMessage("assistantSettings.vision", "Vision provider (image tasks)")}</legend>
        <div class="settings-dialog__hint">
          {formatMessage("assistantSettings.visionHint", 'Leave on "Same as chat provider" unless your chat model cannot read images.')}
        </div>
        <select
          id={ids.vision}
          class="print-dialog__select"
          aria-label={formatMessage("assistantSettings.vision", "Vision provider (image tasks)")}
          value={vision?.id ?? ""}
          onChange={(e) => form.setVisionProvider(e.currentTarget.value)}
        >
          <option value="">{formatMessage("assistantSettings.sameAsChat", "Same as chat provider")}</option>
          {visionChoices.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </select>
        {vision && <ModelField form={form} role="vision" />}
        {vision && vision.id !== chat.id && (
          <KeyField
            form={form}
            provider={vision}
            label={formatMessage("assistantSettings.providerKey", "{provider} API key", { provider: vision.label })}
          />
        )}
      </fieldset>
      <div class="print-dialog__field">
        <label class="print-dialog__label" for={ids.effort}>
          {formatMessage("assistantSettings.effort", "Reasoning effort")}
        </label>
        <select id={ids.effort} class="print-dialog__select" value={effort} onChange={(e) => form.setEffort(e.currentTarget.value as Effort)}>
          <option value="low">{formatMessage("assistantSettings.effortLow", "low")}</option>
          <option value="medium">{formatMessage("assistantSettings.effortMedium", "medium")}</option>
          <option value="high">{formatMessage("assistantSettings.effortHigh", "high")}</option>
        </select>
        <div class="settings-dialog__hint">
          {formatMessage(
            "assistantSettings.effortHint",
            "Applies to models that think before answering (OpenAI 5.x, Gemini, DeepSeek reasoner); ignored by the others.",
          )}
        </div>
      </div>
    </div>
  );
}

function Fields({ form }: { form: AssistantSettingsForm }) {
  const providerId = useId();
  const [advanced, setAdvanced] = useState(false);
  const chat = form.chatProvider();
  const test = form.test.value;
  return (
    <>
      <div class="print-dialog__field">
        <label class="print-dialog__label" for={providerId}>
          {formatMessage("assistantSettings.provider", "Provider")}
        </label>
        <select
          id={providerId}
          class="print-dialog__select assistant-settings__provider"
          value={chat.id}
          onChange={(e) => form.setChatProvider(e.currentTarget.value)}
        >
          {form.providers.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </select>
      </div>
      <KeyField form={form} provider={chat} label={formatMessage("assistantSettings.apiKey", "API key")} />
      <ModelField form={form} role="chat" />
      <div class="assistant-settings__test">
        <button
          type="button"
          class="print-dialog__btn assistant-settings__btn"
          disabled={!form.keyAvailable() || test?.status === "testing"}
          onClick={() => void form.testConnection()}
        >
          {formatMessage("assistantSettings.test", "Test connection")}
        </button>
        <span role="status" class={test ? `assistant-settings__status assistant-settings__status--${test.status}` : "assistant-settings__status"}>
          {test?.message ?? ""}
        </span>
      </div>
      <button type="button" class="assistant-settings__toggle" aria-expanded={advanced} onClick={() => setAdvanced(!advanced)}>
        {`${advanced ? "▾" : "▸"} ${formatMessage("assistantSettings.advanced", "Advanced")}`}
      </button>
      {advanced && <Advanced form={form} />}
      {form.saveError.value !== null && (
        <div class="assistant-settings__error" role="alert">
          {form.saveError.value}
        </div>
      )}
    </>
  );
}

export function AssistantSettingsDialog({ host, onClose }: AssistantSettingsDialogProps) {
  const form = useMemo(() => new AssistantSettingsForm(host), [host]);
  const closed = useRef(false);
  const loaded = form.settings.value !== null;
  const close = (saved: boolean) => {
    if (closed.current) return;
    closed.current = true;
    onClose(saved);
  };

  useEffect(() => void form.open(), [form]);

  // The provider list takes the focus once there is something to choose.
  useEffect(() => {
    if (loaded) document.querySelector<HTMLElement>(".assistant-settings .assistant-settings__provider")?.focus();
  }, [loaded]);

  return (
    <ModalFrame
      variant="assistant-settings"
      title={formatMessage("assistant.settings", "Assistant settings")}
      subtitle={formatMessage(
        "assistantSettings.intro",
        "Pick a provider and paste its API key. The key is stored locally and sent only to that provider.",
      )}
      okLabel={formatMessage("common.save", "Save")}
      okDisabled={!loaded || form.saving.value || !form.canSave()}
      initialFocus=".assistant-settings__provider"
      onConfirm={() => void form.save().then((saved) => saved && close(true))}
      onCancel={() => close(false)}
    >
      {loaded ? (
        <Fields form={form} />
      ) : (
        <p class="assistant-settings__loading" role={form.loadError.value ? "alert" : undefined}>
          {form.loadError.value ?? formatMessage("common.loading", "Loading…")}
        </p>
      )}
    </ModalFrame>
  );
}
