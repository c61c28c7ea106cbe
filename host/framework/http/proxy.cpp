/*
 * Collects the raw proxy variables and builds a GIO resolver from them. The strings are carried
 * over as found; trimming and checking happen only while the resolver is built. A scheme without a
 * usable proxy goes direct, because the resolver gets no default proxy.
 */
#include "proxy.h"

#include "base/glib_owned.h"

#include <cstdlib>
#include <vector>

namespace quillet::http {
namespace {

std::string env(const char* lower, const char* upper) {
  // The lower-case name wins, and a variable set to an empty string counts as unset, so the other
  // spelling is still tried.
  for (const char* name : {lower, upper}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return {};
}

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// "proxy:3128" means http://proxy:3128, as curl and most tools read it.
// Returns empty for a value that is not a usable proxy address.
std::string proxy_uri(const std::string& raw) {
  std::string v = trim(raw);
  if (v.empty()) return {};
  if (v.find("://") == std::string::npos) v = "http://" + v;
  GOwned<GUri> uri(g_uri_parse(v.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return {};
  const bool usable = g_uri_get_host(uri.get()) && *g_uri_get_host(uri.get());
  return usable ? v : std::string();
}

}  // namespace

ProxySettings proxy_settings_from_environment() {
  return {env("http_proxy", "HTTP_PROXY"), env("https_proxy", "HTTPS_PROXY"),
          env("no_proxy", "NO_PROXY")};
}

GProxyResolver* make_proxy_resolver(const ProxySettings& settings) {
  std::vector<std::string> ignore = {"localhost", "127.0.0.0/8", "::1"};
  bool none = false;
  std::string list = settings.no_proxy;
  size_t start = 0;
  // With "a, b" the entries are "a" and "b", then start is 5, past the size of 4, and the loop
  // ends. An empty list or a trailing comma gives one empty entry, which is dropped.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = trim(list.substr(start, end - start));
    if (entry == "*") none = true;
    else if (!entry.empty()) ignore.push_back(entry);
    start = end + 1;
  }

  // These pointers borrow from the strings in ignore, so they are taken only once that list has
  // stopped growing.
  std::vector<const char*> ignore_c;
  for (const auto& e : ignore) ignore_c.push_back(e.c_str());
  ignore_c.push_back(nullptr);
  GProxyResolver* resolver = g_simple_proxy_resolver_new(nullptr, const_cast<char**>(ignore_c.data()));
  // A "*" entry leaves both schemes without a proxy, so everything goes direct.
  if (none) return resolver;

  // The values are never logged: a proxy address may carry a password.
  struct Entry { const char* scheme; const std::string& raw; const char* var; };
  for (const Entry& e : {Entry{"http", settings.http, "http_proxy"}, Entry{"https", settings.https, "https_proxy"}}) {
    if (trim(e.raw).empty()) continue;
    std::string uri = proxy_uri(e.raw);
    if (uri.empty()) {
      g_warning("ignoring the unusable proxy setting in %s", e.var);
      continue;
    }
    g_simple_proxy_resolver_set_uri_proxy(G_SIMPLE_PROXY_RESOLVER(resolver), e.scheme, uri.c_str());
  }
  return resolver;
}

}  // namespace quillet::http
