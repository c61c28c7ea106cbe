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
