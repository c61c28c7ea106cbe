// The one object through which the user interface reaches the native side.
import type { AssistantHost } from "./assistant";

export interface FileFilter {
  /** Label shown in the dialog, already localised. */
  name: string;
  /** Extensions without dots; "*" means every file. */
  extensions: string[];
}

export interface OpenedFile {
  path: string;
  data: Uint8Array;
}

export interface HostFileSystem {
  /** True when a path chosen in a dialog can be written again later without a dialog. */
  readonly canWritePaths: boolean;
  openFile(filters: FileFilter[]): Promise<OpenedFile | null>;
  openFiles(filters: FileFilter[]): Promise<OpenedFile[]>;
  saveFile(bytes: Uint8Array, defaultName: string, filters: FileFilter[]): Promise<string | null>;
  readFile(path: string): Promise<Uint8Array>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
}

export interface HostClipboard {
  writeText(text: string): Promise<void>;
  readText(): Promise<string>;
}

export interface ConfirmOptions {
  /** The question is about destroying something: Return answers Cancel. */
  destructive?: boolean;
}

export interface HostDialogs {
  confirm(message: string, title: string, options?: ConfirmOptions): Promise<boolean>;
  alert(message: string, title: string): Promise<void>;
}

export interface ImageBytes {
  bytes: Uint8Array;
  mime: string;
}

// The printers, the scanner, the OCR engines and the assistant host belong to
// their own subsystems; these are the shapes the shell hands around.
export interface Printer {
  readonly name: string;
  getDialogConfig(): unknown;
  print(job: unknown): Promise<void>;
  isAvailable(): Promise<boolean>;
}

export interface ScanResult {
  path: string;
  mime: string;
}

export interface Scanner {
  readonly name: string;
  isAvailable(): Promise<boolean>;
  scan(): Promise<unknown>;
}

export interface OcrEngine {
  readonly id: string;
  readonly name: string;
  isAvailable(): Promise<boolean>;
  recognize(image: ImageBytes, language: string): Promise<string>;
}


export interface HostAdapter {
  fileSystem: HostFileSystem;
  printers: Printer[];
  clipboard: HostClipboard;
  dialogs: HostDialogs;
  assistant?: AssistantHost;
  scanner?: Scanner;
  ocrEngines?: OcrEngine[];
  loadFont(path: string): Promise<Uint8Array>;
}

/** Speaks a short status message through the polite live region. */
export type Announce = (message: string) => void;
