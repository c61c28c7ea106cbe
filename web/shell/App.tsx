// The application component: the frame of the user interface and the effects
// that keep the page in step with the book and the settings.
import { effect } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import { bookStore } from "../book";
import { translatorRegistry } from "../braille";
import { uiState, windowTitle } from "../editor";
import { formatMessage, localeSetting, type Locale } from "../i18n";
import { DockPanel, panelLayout, panelRegistry, type PanelDefinition } from "../panels";
import { announce, setLiveRegion } from "./announce";
// The panels' keys are actions of the window, which the editor hears.
import "./panelCommands";
import type { HostAdapter } from "../host";
import { connectHost, EditorRegion, ImportDialogRegion, RibbonRegion, SettingsDialogRegion } from "./regions";
import { SaveStatus } from "./SaveStatus";

export interface AppProps {
  host: HostAdapter;
  class?: string;
  panels?: PanelDefinition[];
  locale?: Locale;
}

const FALLBACK_TRANSLATOR_ID = "cs";
/** Performance marks the start-up benchmarks read. */
const APP_RENDERED_MARK = "quillet:app-rendered";
export const BOOK_SHOWN_MARK = "quillet:book-shown";

export function App({ host, class: extraClass, panels, locale }: AppProps) {
  const workspace = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (performance.getEntriesByName(APP_RENDERED_MARK).length === 0) performance.mark(APP_RENDERED_MARK);
  }, []);

  useEffect(() => {
    for (const panel of panels ?? []) if (!panelRegistry.has(panel.id)) panelRegistry.register(panel);
  }, [panels]);

  useEffect(() => connectHost(host), [host]);

  useEffect(() => {
    if (locale) localeSetting.set(locale);
  }, [locale]);

  useEffect(() => {
    const disposers = [
      effect(() => {
        document.documentElement.lang = localeSetting.locale.value;
      }),
      effect(() => {
        document.title = windowTitle();
      }),
      // The active translator follows the book; an unknown or missing id shows as Czech.
      effect(() => {
        const wanted = bookStore.book.value.translatorId;
        const id = wanted && translatorRegistry.has(wanted) ? wanted : FALLBACK_TRANSLATOR_ID;
        if (uiState.activeTranslatorId.peek() !== id) uiState.setTranslator(id);
      }),
    ];
    return () => disposers.forEach((dispose) => dispose());
  }, []);

  useEffect(() => {
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      uiState.exitEdit("none");
      if (bookStore.modified.peek()) {
        event.preventDefault();
        event.returnValue = "";
      }
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, []);

  useEffect(() => {
    const element = workspace.current;
    if (!element) return;
    panelLayout.setWorkspaceWidth(element.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => panelLayout.setWorkspaceWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return (
    <div
      class={extraClass ? `braille-editor ${extraClass}` : "braille-editor"}
      role="application"
      aria-label={formatMessage("app.editorLabel", "Quillet Editor")}
    >
      <a class="skip-link" href="#editor-main">
        {formatMessage("app.skipToEditor", "Skip to editor")}
      </a>
      <div ref={setLiveRegion} aria-live="polite" aria-atomic="true" class="sr-announce" />
      <div class="braille-editor__ribbon">
        <RibbonRegion host={host} announce={announce} />
      </div>
      <SaveStatus announce={announce} />
      <div ref={workspace} class="braille-editor__workspace">
        <DockPanel side="left" host={host} announce={announce} />
        <div class="braille-editor__main" id="editor-main" tabIndex={-1}>
          <EditorRegion host={host} announce={announce} />
        </div>
        <DockPanel side="right" host={host} announce={announce} />
      </div>
      <ImportDialogRegion host={host} announce={announce} />
      {uiState.settingsOpen.value && (
        <SettingsDialogRegion host={host} announce={announce} onClose={() => (uiState.settingsOpen.value = false)} />
      )}
    </div>
  );
}
