export {
  uiState,
  UiState,
  sameCell,
  type ActiveCell,
  type CellColumn,
  type EditorAPI,
  type ExitReason,
  type ExportScope,
} from "./uiState";
export { EditTextCommand } from "./editText";
export {
  CONTROL_PLACEHOLDER,
  mirrorText,
  tokenOffset,
  tokenIndexAt,
  applyMirrorEdit,
  normalisePastedText,
  tokensToClipboardText,
} from "./tokenMirror";
export {
  targetRowIds,
  hasRowTargets,
  canMoveRows,
  currentRowType,
  deleteRows,
  moveRows,
  insertRow,
  changeRowType,
  insertPageBreak,
  copySelection,
  cutSelection,
  pasteAtSelection,
  rowsToClipboardText,
  parseRowClipboard,
  focusCell,
  startEditingRow,
  visibleRowIds,
  focusNextRow,
  focusPreviousRow,
  focusNextColumn,
  focusPreviousColumn,
  focusNextCell,
  focusPreviousCell,
  refocusActiveCell,
} from "./rowCommands";
export { previewService, PreviewService, computePageOfRow, pageStartMarks, type PreviewResult, type PreviewMode } from "./previewService";
export {
  bookFileFilters,
  confirmDiscardChanges,
  newBookCommand,
  openBookCommand,
  saveBookCommand,
  fileNameOfPath,
  windowTitle,
  PRODUCT_NAME,
} from "./fileCommands";
export { currentExportRequest, printEditorView } from "./exports";
export { compareNatural } from "./symbols";
export { rowTypeForHotKey } from "./shortcuts";
export { actionRegistry, performAction, shortcutOf, type ActionContext, type EditorAction, type KeyPlace } from "./actions";
export { Registry } from "./registry";
export { importOpeners, droppedFilesHandlers, type ImportOpener, type DroppedFilesHandler } from "./importEntry";
export { Icon, ICON_PATHS, PANEL_ICONS } from "./icons";
export { RibbonGroup, RibbonButton, RibbonSelect, RibbonTabButton } from "./ribbonWidgets";
export { Ribbon } from "./Ribbon";
export { ribbonTabRegistry, type RibbonTabDefinition, type TabProps } from "./ribbonTabs";
export { insertTokenIntoEditor, MathPalette, PhoneticsPalette, ChemistryPalette, MusicPalette, SpecialPalette } from "./palettes";
export { SymbolPalette } from "./SymbolPalette";
export { RowGrid, EditorRow, EditorHints, PageStartMarker } from "./grid";
export { TypeCell, BrailleCell, CommentButton } from "./cells";
export { TokenTextEditor } from "./TokenTextEditor";
export { EditorArea, ShortcutsDialog } from "./EditorArea";
