#pragma once
// The permission layer: which command keys a page may call, which files the file
// commands may touch (file_scope.h) and which URLs the HTTP commands may fetch.
#include <string>
#include <string_view>

#include "../base/result.h"
#include "file_scope.h"

namespace quillet::framework {

// A call from `window`, made by a page of the app's own origin (`local`), may
// use `key` when the compiled-in grants name it.
bool command_granted(std::string_view key, std::string_view window, bool local);
std::string not_allowed_text(std::string_view key);  // "Command <key> not allowed by ACL"

// The HTTP URL scope: https anywhere, http only to "localhost" or "127.0.0.1".
bool url_allowed(const std::string& url);
std::string url_not_allowed_text(const std::string& url);

}  // namespace quillet::framework
