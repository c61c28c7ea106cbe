#pragma once
// The files the user picked in the open and save dialogs, remembered across
// runs so that a book's own file can be saved again after a restart without a
// dialog. Most recent first and bounded. Only the dialogs add to the list: it
// lives in the app's data folder, which the page's file scope never reaches.
//
// The file holds one JSON object per line, {"path": ..., "real": ...}. It is
// read back as outside input: only its first kMaxFileBytes are read, and a
// line that is too long, malformed or names no well-formed absolute paths is
// skipped.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_scope.h"

namespace quillet::framework {

inline constexpr std::size_t kPickedFilesKept = 64;
inline constexpr std::size_t kMaxFileBytes = 1 << 20;
inline constexpr std::size_t kMaxLineBytes = 32 << 10;

// The picks in `text`, first ones first, duplicates of a path dropped, at
// most `capacity`.
std::vector<PickedFile> parse_picked_files(std::string_view text, std::size_t capacity = kPickedFilesKept);
std::string format_picked_files(const std::vector<PickedFile>& picks);

// A handle: copies share one list. A default one remembers nothing.
class PickedFiles {
 public:
  PickedFiles() = default;
  explicit PickedFiles(std::filesystem::path file, std::size_t capacity = kPickedFilesKept);

  // Reads the file, keeping the picks `accept` takes (in file order), and
  // answers them. A missing or unreadable file is an empty list.
  std::vector<PickedFile> load(const std::function<bool(const PickedFile&)>& accept);
  // Puts `picks` first, in their order, and writes the list on a worker.
  void remember(const std::vector<PickedFile>& picks);
  // Waits until the last write is done (before the app ends).
  void flush();
  std::vector<PickedFile> list() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quillet::framework
