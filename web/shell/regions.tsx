// The places where later subsystems plug into the application frame. Each
// renders nothing until its subsystem lands and fills it in.
import { AssistantSettingsDialog, assistantSession } from "../assistant";
import { EditorArea, Ribbon } from "../editor";
import type { HostAdapter } from "../host";
import { AssistantOcrEngine, ImportDialog, importSession, ocrManager } from "../import";
import { panelLayout, panelRegistry, SettingsDialog, type AssistantSettingsProps } from "../panels";

export interface RegionProps {
  host: HostAdapter;
  announce: (message: string) => void;
}

/** The ribbon above the workspace. */
export function RibbonRegion(props: RegionProps) {
  return <Ribbon {...props} />;
}

/** The editor grid inside the main pane. */
export function EditorRegion(props: RegionProps) {
  // The hints ask the registry as they render, so panels registered later enable their links.
  return <EditorArea {...props} showPanel={(id) => panelLayout.open(id)} hasPanel={(id) => panelRegistry.has(id)} />;
}

/** The import dialog, while an import session is open. */
export function ImportDialogRegion(props: RegionProps) {
  return importSession.open.value ? <ImportDialog {...props} /> : null;
}

/** The Settings dialog, while `settingsOpen` of the UI state is true. */
export function SettingsDialogRegion(props: RegionProps & { onClose: () => void }) {
  return <SettingsDialog {...props} ocr={ocrManager} assistantSettings={assistantSettings} />;
}

/** The assistant's own settings dialog, opened over the Settings dialog. */
function assistantSettings({ assistant, onClose, onSaved }: AssistantSettingsProps) {
  return (
    <AssistantSettingsDialog
      host={assistant}
      onClose={(saved) => {
        onClose();
        if (saved) onSaved();
      }}
    />
  );
}

/** Hands the host's assistant to the assistant session and its engines to the OCR manager. */
export function connectHost(host: HostAdapter): void {
  assistantSession?.setHost(host.assistant ?? null);
  // Tesseract first, AI vision second.
  ocrManager.setEngines([...(host.ocrEngines ?? []), ...(host.assistant ? [new AssistantOcrEngine(host.assistant)] : [])]);
}
