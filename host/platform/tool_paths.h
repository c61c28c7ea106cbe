#pragma once
// Default paths of the external programs the front-end offers in its settings.
#include <string>

namespace quillet::platform {

inline constexpr const char* kDefaultTesseractPath = "/usr/bin/tesseract";

// The print tool shipped beside the executable ("<folder of quillet>/quillet-print").
std::string default_print_tool_path();

}  // namespace quillet::platform
