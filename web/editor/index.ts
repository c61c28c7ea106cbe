// The editor's door: the UI state, the views the shell places, the seams other
// subsystems register with (ribbon tabs, actions, the import entry points) and
// the ribbon widgets their tabs are built from.
export { uiState, type ExportScope } from "./uiState";
export { EditorArea } from "./EditorArea";
export { EDITOR_MIN_WIDTH } from "./grid";
export { Ribbon } from "./Ribbon";
export { ribbonTabRegistry, type TabProps } from "./ribbonTabs";
export { ActionButton, RibbonGroup, RibbonSelect, type SelectOption } from "./ribbonWidgets";
export { PANEL_ICONS } from "./icons";
export { actionRegistry, runKey, shortcutOf, type ActionContext, type EditorAction } from "./actions";
export { importOpeners, droppedFilesHandlers } from "./importEntry";
export { confirmDiscardChanges, windowTitle } from "./fileCommands";
export { currentExportRequest } from "./exports";
export { selectDocumentsForExport } from "./exportSelection";
export { previewService, type PreviewMode, type PreviewResult } from "./previewService";
export { revealCell } from "./cellFocus";
export { compareNatural } from "./symbols";
