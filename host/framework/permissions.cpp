#include "permissions.h"

#include "../base/glib_owned.h"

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
  GOwned<GUri> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri.get()) ? g_uri_get_scheme(uri.get()) : "";
  const char* h = g_uri_get_host(uri.get());
  const std::string host = h ? GOwned<char>(g_ascii_strdown(h, -1)).get() : "";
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
