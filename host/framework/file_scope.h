#pragma once
// The file scope: "$TEMP" and everything below it, plus the exact files the user
// picked in an open or save dialog (in this run, or remembered from an earlier
// one). Shared by the file commands (any thread) and the dialogs (main thread).
//
// A path is judged twice: its text, made lexically normal, and then the real
// place of what is actually opened (links resolved), so a link cannot lead a
// file command out of the scope. Closed folders (the app's own data) stay out
// of it whatever else would reach them.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../base/result.h"

namespace quillet::framework {

// "forbidden path: <path>", the path as the page gave it.
std::string forbidden_path_text(const std::string& path);

// Drops "." and resolves ".." without touching the disk; a trailing "/" goes.
std::filesystem::path lexically_normal(const std::string& path);

// An absolute path to a file, already lexically normal ("/a/b", not "/a/./b/").
bool is_normal_absolute(const std::filesystem::path& path);

// A file the user picked: its path as picked, lexically normal, and where that
// path really led when it was picked. The grant is for that place only.
struct PickedFile {
  std::filesystem::path path;
  std::filesystem::path real;
  bool operator==(const PickedFile&) const = default;
};

// A handle: copies share one scope, so a command still running on a worker
// keeps what it checks against alive.
class FileScope {
 public:
  // `closed`: folders never in the scope, not even below "$TEMP" or picked.
  explicit FileScope(std::filesystem::path temp, std::vector<std::filesystem::path> closed = {});
  // The normalised path, or "forbidden path: <path>" (the path as given).
  // Judges the text only, so it never waits for the disk.
  Result<std::filesystem::path> check(const std::string& path) const;
  // As check(), but a pick remembered from an earlier run is first judged on
  // the disk (see regrant). May wait for the disk: for workers.
  Result<std::filesystem::path> check_now(const std::string& path) const;
  // Whether a real path (no links left in it) lies in the scope: in the real
  // temporary folder or below it, or the real place of a picked file.
  bool holds(const std::filesystem::path& real) const;
  // Whether a real path lies in the real temporary folder or below it.
  bool in_temp(const std::filesystem::path& real) const;
  // Grants a path the user picked in a dialog. What was granted; nothing for a
  // relative path or one in a closed folder.
  std::optional<PickedFile> grant(const std::string& path);
  // Remembers a file picked in an earlier run, as it was picked. It is
  // granted when first used, and only if its path then still leads to the
  // place it led to when picked and that is a plain file. Touches no disk (a
  // start must not wait on a network drive); false when the pick is not well
  // formed or lies in a closed folder.
  bool regrant(const PickedFile& pick);
  const std::filesystem::path& temp() const { return state_->temp; }

 private:
  struct State {
    std::filesystem::path temp;
    std::filesystem::path real_temp;
    // Each closed folder as given and as its real place.
    std::vector<std::filesystem::path> closed;
    std::vector<std::filesystem::path> real_closed;
    std::mutex mu;
    std::set<std::filesystem::path> granted;
    std::set<std::filesystem::path> granted_real;
    // Picks of earlier runs not yet judged: path as picked -> its real place then.
    std::map<std::filesystem::path, std::filesystem::path> remembered;
  };
  bool add(const PickedFile& pick);
  bool well_placed(const PickedFile& pick) const;
  bool closed(const std::filesystem::path& normal) const;
  bool real_closed(const std::filesystem::path& real) const;
  std::shared_ptr<State> state_;
};

}  // namespace quillet::framework
