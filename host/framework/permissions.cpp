#include "permissions.h"

#include <glib.h>

#include <algorithm>

#include "../../config/grants.h"

namespace quillet::framework {

bool command_granted(std::string_view key, std::string_view window, bool local) {
  if (!local || window != config::kGrantedWindow) return false;
  return std::find(config::kGrantedCommands.begin(), config::kGrantedCommands.end(), key) !=
         config::kGrantedCommands.end();
}

std::string not_allowed_text(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

std::filesystem::path lexically_normal(const std::string& path) {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

FileScope::FileScope(std::filesystem::path temp) : temp_(lexically_normal(temp.string())) {}

namespace {
bool inside(const std::filesystem::path& p, const std::filesystem::path& root) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}
}  // namespace

Result<std::filesystem::path> FileScope::check(const std::string& path) const {
  Failure forbidden{"forbidden path: " + path};
  if (path.empty() || path.find('\0') != std::string::npos || path.front() != '/') return forbidden;
  std::filesystem::path p = lexically_normal(path);
  if (!temp_.empty() && inside(p, temp_)) return p;
  std::lock_guard lock(mu_);
  if (granted_.count(p)) return p;
  return forbidden;
}

void FileScope::grant(const std::string& path) {
  if (path.empty() || path.front() != '/') return;
  std::lock_guard lock(mu_);
  granted_.insert(lexically_normal(path));
}

bool url_allowed(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const char* h = g_uri_get_host(uri);
  std::string host;
  if (h) {
    char* lower = g_ascii_strdown(h, -1);
    host = lower;
    g_free(lower);
  }
  g_uri_unref(uri);
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  if (host.empty()) return false;
  if (scheme == "https") return true;
  if (scheme != "http") return false;
  return std::find(config::kHttpLoopbackHosts.begin(), config::kHttpLoopbackHosts.end(), host) !=
         config::kHttpLoopbackHosts.end();
}

std::string url_not_allowed_text(const std::string& url) {
  return "url not allowed on the configured scope: " + url;
}

}  // namespace quillet::framework
