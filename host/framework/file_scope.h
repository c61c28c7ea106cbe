#pragma once
// The file scope: "$TEMP" and everything below it, plus the exact files the user
// picked in an open or save dialog since the app started. Shared by the file
// commands (any thread) and the dialogs (main thread).
//
// A path is judged twice: its text, made lexically normal, and then the real
// place of what is actually opened (links resolved), so a link cannot lead a
// file command out of the scope.
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "../base/result.h"

namespace quillet::framework {

// "forbidden path: <path>", the path as the page gave it.
std::string forbidden_path_text(const std::string& path);

// Drops "." and resolves ".." without touching the disk; a trailing "/" goes.
std::filesystem::path lexically_normal(const std::string& path);

// A handle: copies share one scope, so a command still running on a worker
// keeps what it checks against alive.
class FileScope {
 public:
  explicit FileScope(std::filesystem::path temp);
  // The normalised path, or "forbidden path: <path>" (the path as given).
  Result<std::filesystem::path> check(const std::string& path) const;
  // Whether a real path (no links left in it) lies in the scope: in the real
  // temporary folder or below it, or the real place of a picked file.
  bool holds(const std::filesystem::path& real) const;
  void grant(const std::string& path);
  const std::filesystem::path& temp() const { return state_->temp; }

 private:
  struct State {
    std::filesystem::path temp;
    std::filesystem::path real_temp;
    std::mutex mu;
    std::set<std::filesystem::path> granted;
    std::set<std::filesystem::path> granted_real;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quillet::framework
