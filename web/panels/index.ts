// The dock: the panel registry, the layout store, the dock container and the
// panels that show the book's documents and the active document's structure.
export { panelRegistry, panelTitle, type DockSide, type PanelDefinition, type PanelRenderProps } from "./registry";
export { panelLayout, LAYOUT_PRESETS, type LayoutPreset } from "./layout";
export { DockPanel } from "./DockPanel";
export { RenameField } from "./DocumentTree";
export { documentsPanel, structurePanel } from "./definitions";
export type { DocumentPanelsSource, DocumentStore } from "./bookPort";
