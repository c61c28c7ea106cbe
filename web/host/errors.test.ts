import { describe, expect, it } from "vitest";
import { mapHostError, withHostErrors } from "./errors";

describe("mapHostError", () => {
  it.each([
    ["scan_no_file: ", "The scanner returned no file"],
    [
      "ibprint_launch_failed: /opt/tool — No such file or directory (os error 2)",
      "Could not start the print tool: /opt/tool — No such file or directory (os error 2)",
    ],
    [
      "print_refused: lp: The printer or class does not exist.",
      "The print system refused the job. Check the embosser's printer name in the print dialog. Reason: lp: The printer or class does not exist.",
    ],
    [
      "tesseract_refused: /bin/sh",
      "The program “/bin/sh” was not chosen for Tesseract, so it is not started. Choose the Tesseract program in Settings.",
    ],
    ["tesseract_failed: line one\nline two", "Tesseract failed: line one\nline two"],
    ["port_write_failed:no blank", "Could not write to the port (no blank)"],
    ["port_open_failed:  two blanks", "Could not open the port ( two blanks)"],
    ["scan_failed: it's {odd}", "Scanning failed: it's {odd}"],
    ["temp_write_failed: x", "Could not write the temporary file: x"],
    [
      "tesseract_start_failed: /usr/bin/tesseract — No such file or directory",
      "Could not start Tesseract (/usr/bin/tesseract — No such file or directory). Check the program path in Settings.",
    ],
    ["powershell_start_failed: /usr/bin/scanimage — No such file", "Could not start scanimage: /usr/bin/scanimage — No such file"],
    ["file_open_failed: /a/b.qlt — Permission denied (os error 13)", "Could not open the file: /a/b.qlt — Permission denied (os error 13)"],
    ["file_read_failed: /a/b.qlt — Input/output error (os error 5)", "Could not read the file: /a/b.qlt — Input/output error (os error 5)"],
    ["file_write_failed: /a/b.brf — No space left on device (os error 28)", "Could not write the file: /a/b.brf — No space left on device (os error 28)"],
    ["not_a_regular_file: /tmp/fifo", "This is not a regular file (it may be a folder, a device or a pipe): /tmp/fifo"],
    ["file_too_large: /a/huge.qlt", "The file is too large: /a/huge.qlt"],
    ["file_read_only: /a/b.qlt", "The file is read-only: /a/b.qlt"],
  ])("maps %j", (text, message) => {
    expect(mapHostError(text).message).toBe(message);
    expect(mapHostError(new Error(text)).message).toBe(message);
  });

  it.each([
    "unknown_code: something",
    "Not a temp file",
    "Command plugin:fs|read_file not allowed by ACL",
    "forbidden path: /etc/passwd",
    "Scan_failed: capital",
    "toString: an inherited name",
  ])("passes %j through unchanged", (text) => {
    expect(mapHostError(text).message).toBe(text);
  });

  it("keeps an unmatched error object itself and wraps other values", () => {
    const error = new Error("Invalid provider id");
    expect(mapHostError(error)).toBe(error);
    expect(mapHostError(42).message).toBe("42");
  });

  it("rethrows through the mapping and passes results", async () => {
    await expect(withHostErrors(() => Promise.reject("scan_no_file: "))).rejects.toThrow("The scanner returned no file");
    await expect(withHostErrors(() => Promise.resolve(7))).resolves.toBe(7);
  });
});
