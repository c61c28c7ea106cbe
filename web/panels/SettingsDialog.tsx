// The Settings dialog: the interface language, the OCR engine with its language
// and program, and the way to the assistant's own settings. Every choice
// is stored by its owner at once, so there is nothing to save or cancel.
import type { ReadonlySignal } from "@preact/signals";
import type { ComponentChild } from "preact";
import { useState } from "preact/hooks";
import type { AssistantHost, HostAdapter, OcrEngine } from "../host";

type HostDialogs = HostAdapter["dialogs"];
import { DialogFrame } from "../output";
import { detectLocale, formatMessage, localeSetting, LOCALE_NAMES, SUPPORTED_LOCALES, type LocaleChoice } from "../i18n";

/** The OCR choice the dialog edits (the import subsystem's OCR manager). */
export interface OcrChoice {
  readonly engines: ReadonlySignal<readonly OcrEngine[]>;
  readonly engineId: ReadonlySignal<string>;
  readonly lang: ReadonlySignal<string>;
  /** The engine in force: the chosen one, else the first. */
  readonly current: ReadonlySignal<OcrEngine | null>;
  setEngine(engineId: string): void;
  setLang(lang: string): void;
}

export interface AssistantSettingsProps {
  assistant: AssistantHost;
  onClose(): void;
  /** The user saved the settings. */
  onSaved(): void;
}

/** What the shell hands the dialog from the subsystems above the panels. */
interface SettingsSource {
  ocr: OcrChoice;
  /** Draws the assistant's settings dialog; absent while the assistant offers none. */
  assistantSettings?: (props: AssistantSettingsProps) => ComponentChild;
}

export interface SettingsDialogProps extends SettingsSource {
  host: HostAdapter;
  announce: (message: string) => void;
  onClose(): void;
}

/**
 * The program of an engine that runs one on this machine. It is chosen in the
 * host's own file dialog, never typed: the host starts no other program path.
 */
function ProgramField({ engine, dialogs, announce }: { engine: OcrEngine; dialogs: HostDialogs; announce: (message: string) => void }) {
  const [path, setPath] = useState(() => engine.getExecutablePath?.() ?? "");
  const title = formatMessage("settings.ocr.programPath", "Program path");
  const show = (chosen: string) => {
    setPath(chosen);
    announce(formatMessage("settings.ocr.programChosen", "Program: {path}", { path: chosen }));
  };
  const choose = async () => {
    try {
      const chosen = await engine.chooseExecutablePath?.();
      if (chosen) show(chosen);
    } catch (err) {
      await dialogs.alert(err instanceof Error ? err.message : String(err), title);
    }
  };
  const useDefault = () => {
    engine.setExecutablePath?.("");
    show(engine.getExecutablePath?.() ?? "");
  };
  return (
    <div class="print-dialog__field">
      <label class="print-dialog__field">
        <span class="print-dialog__label">{title}</span>
        <input type="text" class="print-dialog__input" value={path} readOnly spellcheck={false} />
      </label>
      <div class="settings-dialog__buttons">
        {engine.chooseExecutablePath && (
          <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => void choose()}>
            {formatMessage("settings.ocr.programChoose", "Choose program…")}
          </button>
        )}
        <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={useDefault}>
          {formatMessage("settings.ocr.programDefault", "Use Tesseract from the system")}
        </button>
      </div>
    </div>
  );
}

function OcrGroup({ ocr, dialogs, announce }: { ocr: OcrChoice; dialogs: HostDialogs; announce: (message: string) => void }) {
  const engines = ocr.engines.value;
  const engine = ocr.current.value;
  return (
    <fieldset class="settings-dialog__group">
      <legend>{formatMessage("settings.ocr.legend", "OCR (text recognition of scanned pages)")}</legend>
      {engines.length === 0 ? (
        <p class="settings-dialog__hint">{formatMessage("settings.ocr.none", "No OCR engine is available in this build.")}</p>
      ) : (
        <>
          <label class="print-dialog__field">
            <span class="print-dialog__label">{formatMessage("settings.ocr.engine", "Engine")}</span>
            <select class="print-dialog__select" value={engine?.id ?? ocr.engineId.value} onChange={(e) => ocr.setEngine(e.currentTarget.value)}>
              {engines.map((e) => (
                <option key={e.id} value={e.id}>
                  {e.name}
                </option>
              ))}
            </select>
          </label>
          <label class="print-dialog__field">
            <span class="print-dialog__label">
              {formatMessage("settings.ocr.language", "Language (Tesseract code, e.g. ces, eng, deu)")}
            </span>
            <input
              type="text"
              class="print-dialog__input"
              value={ocr.lang.value}
              spellcheck={false}
              // The change event itself (focus leaves or Enter): onChange of a text field fires at every keystroke here.
              onChangeCapture={(e) => ocr.setLang(e.currentTarget.value)}
            />
          </label>
          {engine?.getExecutablePath && <ProgramField key={engine.id} engine={engine} dialogs={dialogs} announce={announce} />}
        </>
      )}
    </fieldset>
  );
}

export function SettingsDialog({ host, announce, onClose, ocr, assistantSettings }: SettingsDialogProps) {
  const [assistantOpen, setAssistantOpen] = useState(false);

  const chooseLanguage = (choice: LocaleChoice) => {
    localeSetting.set(choice);
    // Said in the language just chosen.
    announce(formatMessage("settings.language.changed", "Language changed"));
  };

  const assistant = host.assistant;
  return (
    <>
      <DialogFrame
        class="print-dialog settings-dialog"
        title={formatMessage("settings.title", "Settings")}
        initialFocus="select, input, button"
        onClose={onClose}
      >
        <p class="print-dialog__subtitle">{formatMessage("settings.subtitle", "Saved on this device.")}</p>

        <fieldset class="settings-dialog__group">
          <legend>{formatMessage("settings.language.legend", "Language")}</legend>
          <label class="print-dialog__field">
            <span class="print-dialog__label">{formatMessage("settings.language.label", "Language of the application")}</span>
            <select
              class="print-dialog__select"
              value={localeSetting.setting.value}
              onChange={(e) => chooseLanguage(e.currentTarget.value as LocaleChoice)}
            >
              <option value="auto">
                {formatMessage("settings.language.auto", "Same as the system ({name})", { name: LOCALE_NAMES[detectLocale()] })}
              </option>
              {SUPPORTED_LOCALES.map((locale) => (
                <option key={locale} value={locale}>
                  {LOCALE_NAMES[locale]}
                </option>
              ))}
            </select>
          </label>
        </fieldset>

        <OcrGroup ocr={ocr} dialogs={host.dialogs} announce={announce} />

        <fieldset class="settings-dialog__group">
          <legend>{formatMessage("settings.assistant.legend", "AI assistant")}</legend>
          {assistant && assistantSettings ? (
            <>
              <p class="settings-dialog__hint">{formatMessage("settings.assistant.hint", "Provider, API key and models.")}</p>
              <button type="button" class="print-dialog__btn print-dialog__btn--cancel" onClick={() => setAssistantOpen(true)}>
                {formatMessage("settings.assistant.open", "Assistant settings…")}
              </button>
            </>
          ) : (
            <p class="settings-dialog__hint">{formatMessage("settings.assistant.none", "The assistant is not available in this build.")}</p>
          )}
        </fieldset>

        <div class="print-dialog__actions">
          <button type="button" class="print-dialog__btn print-dialog__btn--ok" onClick={onClose}>
            {formatMessage("common.close", "Close")}
          </button>
        </div>
      </DialogFrame>
      {assistantOpen &&
        assistant &&
        assistantSettings?.({
          assistant,
          onClose: () => setAssistantOpen(false),
          onSaved: () => announce(formatMessage("settings.assistant.saved", "Assistant settings saved")),
        })}
    </>
  );
}
