export * from "./types";
export * from "./modules";
