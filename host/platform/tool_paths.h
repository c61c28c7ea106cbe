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

// Whether a bare program name (no slash) is an executable regular file in one
// of the folders of PATH (/bin:/usr/bin when it is unset; an empty entry is the
// working directory): what starting the program by that name would run.
bool found_on_search_path(const std::string& program);

}  // namespace quillet::platform
