export { App, panelForKey, type AppProps } from "./App";
export { DesktopRoot, handleCloseRequest } from "./DesktopRoot";
export { announce } from "./announce";
export { desktopHost, createDesktopHost, loadFont } from "./host/desktop";
export { mapHostError, withHostErrors } from "./host/errors";
export { loadJsonSetting, saveJsonSetting } from "./host/settings";
export * from "./host/defaults";
export type * from "./host/types";
