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
