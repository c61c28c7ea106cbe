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
  /** `maxBytes`: a larger file is refused unread (the host has a limit of its own too). */
  openFile(filters: FileFilter[], maxBytes?: number): Promise<OpenedFile | null>;
  openFiles(filters: FileFilter[]): Promise<OpenedFile[]>;
  saveFile(bytes: Uint8Array, defaultName: string, filters: FileFilter[]): Promise<string | null>;
  readFile(path: string): Promise<Uint8Array>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
}

export interface HostClipboard {
  writeText(text: string): Promise<void>;
  readText(): Promise<string>;
}

interface ConfirmOptions {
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

/** What the emboss flow hands to a printer. */
export interface PrintJob {
  /** BRF text in the table's characters: pages split by a form-feed line, lines ended by CR LF. */
  brfContent: string;
  /** Id of the ASCII braille table the text is written in. */
  tableId: string;
  /** The printer dialog's values by field name; empty when no dialog was shown. */
  options: PrinterOptionValues;
  copies?: number;
}

type PrinterOptionValue = string | number;
export type PrinterOptionValues = Record<string, PrinterOptionValue>;

export interface PrinterDialogField {
  /** Key of the value in the job's options. */
  name: string;
  label: string;
  type: "number" | "text" | "select";
  defaultValue?: PrinterOptionValue;
  min?: number;
  max?: number;
  /** Select fields only. */
  options?: { value: string; label: string }[];
}

export interface PrinterDialogConfig {
  title: string;
  fields: PrinterDialogField[];
}

export interface Printer {
  /** Shown on the printer's button and in the announcements. */
  readonly name: string;
  getDialogConfig?(): Promise<PrinterDialogConfig | null | undefined>;
  /** Completes when the bytes were handed over; a failure's message is meant for the user. */
  print(job: PrintJob): Promise<void>;
  isAvailable(): Promise<boolean>;
}

// The scanner, the OCR engines and the assistant host belong to their own
// subsystems; these are the shapes the shell hands around.
export interface ScanResult {
  path: string;
  mime: string;
}

export interface Scanner {
  readonly name: string;
  isAvailable(): Promise<boolean>;
  /** One page, or null when the user cancelled. */
  scan(): Promise<ImageBytes | null>;
}

/** The recogniser's text, not trimmed. */
export interface OcrResult {
  text: string;
}

export interface OcrEngine {
  /** Unique within the engine list. */
  readonly id: string;
  /** Localised on every read. */
  readonly name: string;
  isAvailable(): Promise<boolean>;
  recognize(image: ImageBytes, options: { lang: string }): Promise<OcrResult>;
  /** Only an engine that runs a local program has a program path. */
  getExecutablePath?(): string;
  setExecutablePath?(path: string): void;
  /** The native dialog in which the user chooses the program: its path, or null when cancelled. */
  chooseExecutablePath?(): Promise<string | null>;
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
