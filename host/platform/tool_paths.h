#pragma once
// Where the programs the host starts are found.
#include <filesystem>
#include <optional>
#include <string>

namespace quillet::platform {

// Tesseract is started by this name, found on the search path, unless the
// user chose another program for it.
inline constexpr const char* kTesseractName = "tesseract";
// The print tool shipped beside the executable: the only one the host starts.
inline constexpr const char* kPrintToolName = "quillet-print";

// The folder of the running executable, where the app's own tools are installed.
std::filesystem::path executable_folder();

// The shipped print tool beside the executable.
std::filesystem::path bundled_print_tool();

// The executable file a bare program name (no slash) names on the search path,
// as GLib finds it; nothing when there is none.
std::optional<std::string> find_on_search_path(const std::string& name);

}  // namespace quillet::platform
