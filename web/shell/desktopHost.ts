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
import { HostScanner, TesseractEngine } from "../import";
import { IbPrintPrinter, LptPrinter } from "../output";

function createDesktopHost(): HostAdapter {
  return {
    fileSystem: desktopFileSystem,
    printers: [
      new IbPrintPrinter({ ibprintPath: DEFAULT_PRINT_TOOL_PATH, embosserName: DEFAULT_EMBOSSER_NAME }),
      new LptPrinter({ port: DEFAULT_LPT_PORT }),
    ],
    clipboard: desktopClipboard,
    dialogs: desktopDialogs,
    assistant: createDesktopAssistantHost(),
    scanner: new HostScanner(),
    ocrEngines: [new TesseractEngine()],
    loadFont,
  };
}

export const desktopHost: HostAdapter = createDesktopHost();
