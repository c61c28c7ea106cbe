// The editor's door: the UI state, the views the shell places, the seams other
// subsystems register with (ribbon tabs, actions, the import entry points) and
// the ribbon widgets their tabs are built from.
export { uiState, type ActiveCell, type CellColumn, type EditorAPI, type ExportScope } from "./uiState";
export { EditorArea } from "./EditorArea";
export { EDITOR_MIN_WIDTH } from "./grid";
export { Ribbon } from "./Ribbon";
export { ribbonTabRegistry, type RibbonTabDefinition, type TabProps } from "./ribbonTabs";
export { ActionButton, RibbonGroup, RibbonSelect, type ActionButtonProps, type SelectOption } from "./ribbonWidgets";
export { Icon, PANEL_ICONS } from "./icons";
export { actionRegistry, performAction, runKey, shortcutOf, type ActionContext, type EditorAction, type KeyPlace } from "./actions";
export { importOpeners, droppedFilesHandlers, type ImportOpener, type DroppedFilesHandler } from "./importEntry";
export { confirmDiscardChanges, windowTitle } from "./fileCommands";
export { currentExportRequest, printEditorView } from "./exports";
export { selectDocumentsForExport, pickerInitialIds } from "./exportSelection";
export { previewService, type PreviewMode, type PreviewResult } from "./previewService";
export { focusCell, revealCell, visibleRowIds } from "./cellFocus";
export { compareNatural } from "./symbols";
