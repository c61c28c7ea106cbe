// The dock: the panel registry, the layout store, the dock container, the
// panels beside the editor and the Settings dialog.
export { panelRegistry, panelTitle, type PanelDefinition } from "./registry";
export { panelLayout, LAYOUT_PRESETS, type LayoutPreset } from "./layout";
export { DockPanel } from "./DockPanel";
export { RenameField } from "./DocumentTree";
export { documentsPanel, structurePanel, sourcePanel, pagesPanel, propertiesPanel } from "./definitions";
export { confirmDocumentDeletion } from "./deleteDocument";
export type { DocumentStore } from "./bookPort";
export { SettingsDialog, type AssistantSettingsProps } from "./SettingsDialog";
