#pragma once
// The permission layer: which command keys a page may call and which URLs the
// HTTP commands may fetch, from the grants the app hands over. Which files the
// file commands may touch is the file scope (file_scope.h).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../base/result.h"
#include "file_scope.h"

namespace quillet::framework {

struct Grants {
  // The one window whose pages are granted anything, and only pages of the
  // app's own origin.
  std::string window;
  // Command keys, "plugin:<set>|<command>". What is not listed is refused.
  std::vector<std::string> commands;
  // Plain http is allowed only to these hosts (loopback); https anywhere.
  std::vector<std::string> http_loopback_hosts;
};

class Permissions {
 public:
  explicit Permissions(Grants grants);
  // A call from `window`, made by a page of the app's own origin (`local`), may
  // use `key` when the grants name it.
  bool command_granted(std::string_view key, std::string_view window, bool local) const;
  bool url_allowed(const std::string& url) const;

 private:
  std::string window_;
  std::set<std::string, std::less<>> commands_;
  std::set<std::string, std::less<>> http_loopback_hosts_;
};

std::string not_allowed_text(std::string_view key);  // "Command <key> not allowed by ACL"
std::string url_not_allowed_text(const std::string& url);

}  // namespace quillet::framework
