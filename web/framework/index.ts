// The page side of the desktop framework.
export { invoke, setBridge } from "./core";
export * as dialog from "./dialog";
export * as fs from "./fs";
export * as path from "./path";
export * as clipboard from "./clipboard";
export * as window from "./window";
export { fetch } from "./http";
