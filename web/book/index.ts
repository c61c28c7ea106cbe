export * from "./model";
export * from "./ids";
export * from "./tokens";
export * from "./assets";
export * from "./commands";
export * from "./selection";
export * from "./layout";
export * from "./bookFile";
