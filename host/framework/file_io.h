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

// The most a read takes when the caller names no smaller limit: what the book
// reader accepts of a book file.
inline constexpr std::size_t kMaxReadBytes = std::size_t{1} << 30;

// Failure codes of the file commands, each followed by the path as the page
// gave it and, where the system told why, " — " and its error.
inline constexpr const char* kFileOpenFailed = "file_open_failed";
inline constexpr const char* kFileReadFailed = "file_read_failed";
inline constexpr const char* kFileWriteFailed = "file_write_failed";
inline constexpr const char* kNotARegularFile = "not_a_regular_file";
inline constexpr const char* kFileTooLarge = "file_too_large";
inline constexpr const char* kFileReadOnly = "file_read_only";

// Reads the file at `path` (as the page gave it) when its text and the file
// actually opened lie in the scope. Only a regular file is read (a device or a
// pipe is refused at once, never waited on), and only when it holds at most
// `max_bytes`.
Result<std::vector<std::uint8_t>> read_file_in_scope(const FileScope& scope, const std::string& path,
                                                     std::size_t max_bytes = kMaxReadBytes);

// Creates or replaces the file at `path` when its text and the folder actually
// written in lie in the scope. An existing file is replaced atomically (a
// sibling is written and renamed over it), so a failed write never leaves a
// half-written book behind, and keeps its permission bits. A new file gets the
// usual mode (0666 less the umask), except in "$TEMP", where files are private
// (0600). Only regular files are written: anything else at the path, or a file
// made read-only, is refused and left as it is. A symbolic link is written
// through: its target, which must lie in the scope, is replaced in its own
// folder and the link stays.
Result<bool> write_file_in_scope(const FileScope& scope, const std::string& path, const std::uint8_t* data,
                                 std::size_t size);

// Creates or replaces a file of the app's own (mode 0600) in one step, outside
// any scope: the caller chose the path.
Result<bool> write_private_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace quillet::framework
