// The desktop's host object, built once when the main module loads.
import { desktopClipboard, desktopDialogs, desktopFileSystem, loadFont, type HostAdapter } from "../host";
import { HostScanner, TesseractEngine } from "../import";

export function createDesktopHost(): HostAdapter {
  return {
    fileSystem: desktopFileSystem,
    // The embosser printers and the assistant join this object as their
    // subsystems land.
    printers: [],
    clipboard: desktopClipboard,
    dialogs: desktopDialogs,
    scanner: new HostScanner(),
    ocrEngines: [new TesseractEngine()],
    loadFont,
  };
}

export const desktopHost: HostAdapter = createDesktopHost();
