// The desktop's host object, built once when the main module loads.
import { createDesktopAssistantHost } from "../assistant";
import { desktopClipboard, desktopDialogs, desktopFileSystem, loadFont, type HostAdapter } from "../host";

export function createDesktopHost(): HostAdapter {
  return {
    fileSystem: desktopFileSystem,
    // The embosser printers, the scanner, the OCR engines and the assistant
    // join this object as their subsystems land.
    printers: [],
    clipboard: desktopClipboard,
    dialogs: desktopDialogs,
    assistant: createDesktopAssistantHost(),
    loadFont,
  };
}

export const desktopHost: HostAdapter = createDesktopHost();
