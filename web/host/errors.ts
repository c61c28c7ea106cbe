// Native failure texts ("code: detail") turned into localised messages.
import { formatMessage } from "../i18n";

const HOST_ERRORS: Record<string, { id: string; defaultMessage: string }> = {
  powershell_start_failed: { id: "host.error.powershell", defaultMessage: "Could not start scanimage: {detail}" },
  scan_failed: { id: "host.error.scanFailed", defaultMessage: "Scanning failed: {detail}" },
  scan_no_file: { id: "host.error.scanNoFile", defaultMessage: "The scanner returned no file" },
  tesseract_start_failed: {
    id: "host.error.tesseractStart",
    defaultMessage: "Could not start Tesseract ({detail}). Check the program path in Settings.",
  },
  tesseract_failed: { id: "host.error.tesseractFailed", defaultMessage: "Tesseract failed: {detail}" },
  tesseract_refused: {
    id: "host.error.tesseractRefused",
    defaultMessage: "The program “{detail}” was not chosen for Tesseract, so it is not started. Choose the Tesseract program in Settings.",
  },
  tesseract_not_program: { id: "host.error.tesseractNotProgram", defaultMessage: "“{detail}” is not a program that can be started." },
  temp_write_failed: { id: "host.error.tempWrite", defaultMessage: "Could not write the temporary file: {detail}" },
  ibprint_launch_failed: { id: "host.error.ibprintLaunch", defaultMessage: "Could not start the print tool: {detail}" },
  print_tool_refused: {
    id: "host.error.printToolRefused",
    defaultMessage: "Only the print tool shipped with the application is started, not “{detail}”.",
  },
  print_refused: {
    id: "host.error.printRefused",
    defaultMessage: "The print system refused the job. Check the embosser's printer name in the print dialog. Reason: {detail}",
  },
  port_open_failed: { id: "host.error.portOpen", defaultMessage: "Could not open the port ({detail})" },
  port_write_failed: { id: "host.error.portWrite", defaultMessage: "Could not write to the port ({detail})" },
  // The file commands: the detail is the path, and the system's reason where it told one.
  file_open_failed: { id: "host.error.fileOpen", defaultMessage: "Could not open the file: {detail}" },
  file_read_failed: { id: "host.error.fileRead", defaultMessage: "Could not read the file: {detail}" },
  file_write_failed: { id: "host.error.fileWrite", defaultMessage: "Could not write the file: {detail}" },
  not_a_regular_file: {
    id: "host.error.notARegularFile",
    defaultMessage: "This is not a regular file (it may be a folder, a device or a pipe): {detail}",
  },
  file_too_large: { id: "host.error.fileTooLarge", defaultMessage: "The file is too large: {detail}" },
  file_read_only: { id: "host.error.fileReadOnly", defaultMessage: "The file is read-only: {detail}" },
  data_folder_failed: { id: "host.error.dataFolder", defaultMessage: "the data folder could not be created ({detail})" },
};

// The whole text: a lower-case code, a colon, at most one blank, then anything.
const FAILURE_TEXT = /^([a-z_]+):(?: )?([\s\S]*)$/;

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/** An error whose message is fit for the user; unknown texts pass through unchanged. */
export function mapHostError(failure: unknown): Error {
  const text = failureText(failure);
  const match = FAILURE_TEXT.exec(text);
  const entry = match && Object.hasOwn(HOST_ERRORS, match[1]) ? HOST_ERRORS[match[1]] : undefined;
  if (!match || !entry) return failure instanceof Error ? failure : new Error(text);
  // ICU apostrophes and braces in a detail are data, not syntax: pass it as a value.
  return new Error(formatMessage(entry.id, entry.defaultMessage, { detail: match[2] }));
}

/**
 * True when the file scope refused the path: outside the temporary folder, only
 * files picked in a dialog since the app started may be read or written.
 */
export function isForbiddenPath(failure: unknown): boolean {
  return failureText(failure).startsWith("forbidden path: ");
}

export async function withHostErrors<T>(operation: () => Promise<T>): Promise<T> {
  try {
    return await operation();
  } catch (failure) {
    throw mapHostError(failure);
  }
}
