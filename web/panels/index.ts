// The dock: the panel registry, the layout store, the dock container, the
// panels beside the editor and the Settings dialog.
export { panelRegistry, panelTitle, type DockSide, type PanelDefinition, type PanelRenderProps } from "./registry";
export { panelLayout, LAYOUT_PRESETS, type LayoutPreset } from "./layout";
export { DockPanel } from "./DockPanel";
export { documentsPanel, structurePanel, sourcePanel, pagesPanel, propertiesPanel } from "./definitions";
export type { DocumentPanelsSource, DocumentStore, PreparedImage, SourceImageStore, SourcePanelSource } from "./bookPort";
export type { PagesPanelSource, PagesPreview } from "./PagesView";
export type { ArchetypeInfo, PropertiesPanelSource } from "./PropertiesView";
export { SettingsDialog, type AssistantSettingsProps, type OcrChoice, type SettingsDialogProps, type SettingsSource } from "./SettingsDialog";
