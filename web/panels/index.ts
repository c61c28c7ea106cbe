export {
  panelRegistry,
  panelTitle,
  PanelRegistry,
  DOCK_SIDES,
  type DockSide,
  type PanelDefinition,
  type PanelRenderProps,
} from "./registry";
export {
  panelLayout,
  PanelLayout,
  LAYOUT_PRESETS,
  LAYOUT_STORAGE_KEY,
  MIN_PANEL_WIDTH,
  DEFAULT_DOCK_WIDTH,
  reconcileLayout,
  parseStoredLayout,
  emptyLayout,
  type DockLayout,
  type DockSideLayout,
  type LayoutPreset,
} from "./layout";
export { DockPanel, measureDensity, tabId, contentId, type TabDensity } from "./DockPanel";
export { PanelResizeHandle, PANEL_RESIZE_STEP } from "./ResizeHandle";
export { DocumentTree, docRowId } from "./DocumentTree";
export { StructureView, jumpToRow, outlineRowId } from "./StructureView";
export { buildOutline, flattenOutline, currentOutlineNode, type OutlineNode } from "./outline";
export { documentsPanel, structurePanel } from "./definitions";
export {
  bindDocumentStore,
  setArchetypeNameLookup,
  type DocumentStore,
} from "./bookPort";
