#pragma once
// The permission layer: which command keys a page may call, which files the file
// commands may touch and which URLs the HTTP commands may fetch.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "../result.h"

namespace quillet::framework {

// A call from `window`, made by a page of the app's own origin (`local`), may
// use `key` when the compiled-in grants name it.
bool command_granted(std::string_view key, std::string_view window, bool local);
std::string not_allowed_text(std::string_view key);  // "Command <key> not allowed by ACL"

// Drops "." and resolves ".." without touching the disk; a trailing "/" goes.
std::filesystem::path lexically_normal(const std::string& path);

// The file scope: "$TEMP" and everything below it, plus the exact files the user
// picked in an open or save dialog since the app started. Shared by the file
// commands (any thread) and the dialogs (main thread).
class FileScope {
 public:
  explicit FileScope(std::filesystem::path temp);
  // The normalised path, or "forbidden path: <path>" (the path as given).
  Result<std::filesystem::path> check(const std::string& path) const;
  void grant(const std::string& path);
  const std::filesystem::path& temp() const { return temp_; }

 private:
  std::filesystem::path temp_;
  mutable std::mutex mu_;
  std::set<std::filesystem::path> granted_;
};

// The HTTP URL scope: https anywhere, http only to "localhost" or "127.0.0.1".
bool url_allowed(const std::string& url);
std::string url_not_allowed_text(const std::string& url);

}  // namespace quillet::framework
