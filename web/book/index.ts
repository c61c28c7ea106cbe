// The book's door: the model and its tokens, edit commands and the row
// selection, assets, the book file, and the app's book store.
export * from "./model";
export * from "./tokens";
export * from "./assets";
export * from "./commands";
export { rowSelection, RowSelection } from "./selection";
export { newRowId } from "./ids";
export { readBookFile, writeBookFile, type BookImage, type BookReadResult } from "./bookFile";
export { MemoryAutosaveStore, type AutosaveStore, type StoredConversation } from "./autosave";
export { BookStore, type BookMeta, type BookStoreOptions, type NewDocument } from "./bookStore";
export type { MoveDirection } from "./documentTree";
export type { SourceImageInfo } from "./sourceImages";
export { bookStore, startBookStore } from "./appBookStore";
