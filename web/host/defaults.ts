// Linux defaults of the host's devices and tools, kept in one place.

/** The print tool shipped beside the application's executable, the only one the host starts; it hands the file to CUPS. */
export const DEFAULT_PRINT_TOOL_PATH = "quillet-print";
/** The CUPS queue of the embosser. */
export const DEFAULT_EMBOSSER_NAME = "Index Braille Box V4";
export const DEFAULT_LPT_PORT = "LPT1";
/** Tesseract by its name, found on the search path; the host starts no other path unless the user chose it. */
export const DEFAULT_TESSERACT_PATH = "tesseract";
