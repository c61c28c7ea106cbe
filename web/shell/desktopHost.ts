// The desktop's host object, built once when the main module loads.
import { createDesktopAssistantHost } from "../assistant";
import {
  DEFAULT_EMBOSSER_NAME,
  DEFAULT_LPT_PORT,
  DEFAULT_PRINT_TOOL_PATH,
  desktopClipboard,
  desktopDialogs,
  desktopFileSystem,
  loadFont,
  type HostAdapter,
} from "../host";
import { IbPrintPrinter, LptPrinter } from "../output";

export function createDesktopHost(): HostAdapter {
  return {
    fileSystem: desktopFileSystem,
    // The scanner and the OCR engines join this object as their subsystem lands.
    printers: [
      new IbPrintPrinter({ ibprintPath: DEFAULT_PRINT_TOOL_PATH, embosserName: DEFAULT_EMBOSSER_NAME }),
      new LptPrinter({ port: DEFAULT_LPT_PORT }),
    ],
    clipboard: desktopClipboard,
    dialogs: desktopDialogs,
    assistant: createDesktopAssistantHost(),
    loadFont,
  };
}

export const desktopHost: HostAdapter = createDesktopHost();
