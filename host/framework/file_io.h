#pragma once
// Whole-file reads and writes of the file commands, inside the file scope, and
// the atomic write of the app's own files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../base/result.h"
#include "file_scope.h"

namespace quillet::framework {

// Reads the file at `path` (as the page gave it) when its text and the file
// actually opened lie in the scope.
Result<std::vector<std::uint8_t>> read_file_in_scope(const FileScope& scope, const std::string& path);

// Creates or replaces the file at `path` when its text and the folder actually
// written in lie in the scope. An existing file is replaced atomically (a
// sibling is written and renamed over it), so a failed write never leaves a
// half-written book behind, and keeps its mode. A new file gets the usual mode
// (0666 less the umask), except in "$TEMP", where files are private (0600).
Result<bool> write_file_in_scope(const FileScope& scope, const std::string& path, const std::uint8_t* data,
                                 std::size_t size);

// Creates or replaces a file of the app's own (mode 0600) in one step, outside
// any scope: the caller chose the path.
Result<bool> write_private_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace quillet::framework
