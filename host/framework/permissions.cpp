/*
 * Answers whether a command or a URL is allowed, using the grants taken over at construction,
 * which no method changes later. Commands need an exact key, while URLs are judged by scheme and
 * host alone.
 */
#include "permissions.h"

#include "../base/glib_owned.h"

namespace quillet::framework {

Permissions::Permissions(Grants grants)
    : window_(std::move(grants.window)),
      commands_(grants.commands.begin(), grants.commands.end()),
      http_loopback_hosts_(grants.http_loopback_hosts.begin(), grants.http_loopback_hosts.end()) {}

bool Permissions::command_granted(std::string_view key, std::string_view window, bool local) const {
  return local && window == window_ && commands_.find(key) != commands_.end();
}

std::string not_allowed_text(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

bool Permissions::url_allowed(const std::string& url) const {
  GOwned<GUri> uri(g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri.get()) ? g_uri_get_scheme(uri.get()) : "";
  const char* h = g_uri_get_host(uri.get());
  const std::string host = h ? GOwned<char>(g_ascii_strdown(h, -1)).get() : "";
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  // An address without a host, such as "mailto:a", is refused before the scheme counts.
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && http_loopback_hosts_.count(host) > 0;
}

std::string url_not_allowed_text(const std::string& url) {
  return "url not allowed on the configured scope: " + url;
}

}  // namespace quillet::framework
