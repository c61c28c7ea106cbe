// The host adapter's contracts and the desktop services every layer may use:
// files, clipboard, dialogs, native failure texts and JSON settings.
export type * from "./types";
export type * from "./assistant";
export * from "./defaults";
export { isForbiddenPath, mapHostError, withHostErrors } from "./errors";
export { loadJsonSetting, saveJsonSetting } from "./settings";
export { loadFramework } from "./framework";
export { desktopClipboard, desktopDialogs, desktopFileSystem, loadFont } from "./services";
export { onCloseRequested, setWindowTitle, type CloseRequest } from "./window";
export { speakIn } from "./liveRegion";
