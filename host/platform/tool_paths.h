#pragma once
// Where the external programs are found.
#include <filesystem>
#include <string>

namespace quillet::platform {

inline constexpr const char* kDefaultTesseractPath = "/usr/bin/tesseract";

// The folder of the running executable, where the app's own tools are installed.
std::filesystem::path executable_folder();

// A bare program name (no slash) names the app's own tool when that folder holds
// an executable file of that name, as a program's own folder is searched first
// for bare names on Windows; otherwise the name is left for the PATH search.
std::string resolve_program(const std::string& program, const std::filesystem::path& own_folder);

}  // namespace quillet::platform
