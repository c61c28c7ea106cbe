// The book's door: the model and its tokens, edit commands and the row
// selection, assets, the book file, and the app's book store.
export {
  BOOK_FORMAT,
  createBook,
  createDocumentNode,
  defaultPageLayout,
  findDocument,
  flattenDocuments,
  locateDocument,
  walkDocuments,
  type Book,
  type DocumentNode,
  type DocumentView,
  type Orientation,
  type PageLayout,
  type PageSize,
  type Row,
  type SourceImage,
} from "./model";
export { TOKEN_DATA_PREFIX, dataToText, dataToTokens, textToTokens, tokensToData, tokensToText, type Token } from "./tokens";
export { imageMimeFromFileName, isSupportedImageMime, readBlobBytes } from "./assets";
export {
  ChangeRowTypeCommand,
  CommandHistory,
  CompositeCommand,
  DeleteRowCommand,
  InsertRowCommand,
  MoveRowCommand,
  PasteRowsCommand,
  type EditCommand,
  type StepRows,
} from "./commands";
export { rowSelection, RowSelection } from "./selection";
export { newRowId } from "./ids";
export { MAX_BOOK_FILE_BYTES, writeBookFile } from "./bookFile";
export { MemoryAutosaveStore, type AutosaveStore } from "./autosave";
export { BookStore, type NewDocument } from "./bookStore";
export type { MoveDirection } from "./documentTree";
export { bookStore, startBookStore } from "./appBookStore";
