#pragma once
// Whole-file reads and writes for the file commands. Errors name the path and
// the system error: "<what>: <path> — <message> (os error N)".
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../result.h"

namespace quillet::framework {

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);
// Creates or replaces the file. An existing file is replaced atomically (a
// sibling is written and renamed over it), so a failed write never leaves a
// half-written book behind. New files are private (0600).
Result<bool> write_whole_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace quillet::framework
