// The host adapter's contracts and the desktop services every layer may use:
// files, clipboard, dialogs, native failure texts and JSON settings.
export type {
  FileFilter,
  ImageBytes,
  PrintJob,
  PrinterOptionValues,
  PrinterDialogField,
  PrinterDialogConfig,
  Printer,
  ScanResult,
  Scanner,
  OcrResult,
  OcrEngine,
  HostAdapter,
  Announce,
} from "./types";
export type {
  ChatPart,
  ChatMessage,
  ToolDefinition,
  Effort,
  ChatRequest,
  ToolCall,
  PartialToolCall,
  TokenUsage,
  FinishReason,
  ChatResult,
  ModelCapabilities,
  ProviderEvent,
  ProviderClient,
  AssistantSettings,
  ModelInfo,
  ProviderInfo,
  AssistantHost,
} from "./assistant";
export { DEFAULT_PRINT_TOOL_PATH, DEFAULT_EMBOSSER_NAME, DEFAULT_LPT_PORT, DEFAULT_TESSERACT_PATH } from "./defaults";
export { isForbiddenPath, mapHostError, withHostErrors } from "./errors";
export { loadJsonSetting, saveJsonSetting } from "./settings";
export { loadFramework } from "./framework";
export { releaseWebViewMemory } from "./memory";
export { desktopClipboard, desktopDialogs, desktopFileSystem, loadFont } from "./services";
export { onCloseRequested, setWindowTitle, type CloseRequest } from "./window";
export { speakIn } from "./liveRegion";
