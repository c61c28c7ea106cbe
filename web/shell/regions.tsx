// The places where later subsystems plug into the application frame. Each
// renders nothing until its subsystem lands and fills it in.
import { AssistantSettingsDialog, assistantSession } from "../assistant";
import { EditorArea, Ribbon } from "../editor";
import type { HostAdapter } from "../host";
import { AssistantOcrEngine, ImportDialog, importSession, ocrManager } from "../import";
import { useEffect, useState } from "preact/hooks";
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
  // Panels registered later enable the editor's links to them.
  const [, setPanelsVersion] = useState(0);
  useEffect(() => panelRegistry.onChange(() => setPanelsVersion((v) => v + 1)), []);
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
