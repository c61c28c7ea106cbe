// The page side of the desktop framework.
export { invoke, listen, unlisten, isDesktop, setBridge } from "./core";
export type { EventHandler, EventMessage, HostBridge, InvokeArgs, UnlistenFn } from "./core";
export * as dialog from "./dialog";
export * as fs from "./fs";
export * as path from "./path";
export * as clipboard from "./clipboard";
export * as event from "./event";
export * as window from "./window";
export * from "./http";
