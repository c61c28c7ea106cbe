/*
 * Checks how proxy settings turn into a route for a URL, and how those settings are read from the
 * environment. The routing table goes through a real GProxyResolver lookup and involves no network
 * traffic.
 */
#include "framework/http/proxy.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::http {
namespace {

std::string route(const ProxySettings& settings, const std::string& url) {
  GProxyResolver* resolver = make_proxy_resolver(settings);
  GError* error = nullptr;
  char** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &error);
  // Folds a failed or empty lookup into a string, so it appears as a mismatch in the table instead
  // of a crash.
  std::string first = proxies && proxies[0] ? proxies[0] : (error ? error->message : "<none>");
  g_strfreev(proxies);
  g_clear_error(&error);
  g_object_unref(resolver);
  return first;
}

TEST(ProxyResolver, RoutesByScheme_NoProxyList_AndNeverProxiesLoopback) {
  const ProxySettings both{"http://proxy.test:3128", "http://secure-proxy.test:8080", ""};
  struct Case {
    ProxySettings settings;
    std::string url, route;
  } cases[] = {
      {both, "http://api.example.com/v1", "http://proxy.test:3128"},
      {both, "https://api.example.com/v1", "http://secure-proxy.test:8080"},
      {{"http://proxy.test:3128", "", ""}, "https://api.example.com/", "direct://"},
      {{"proxy.test:3128", "", ""}, "http://api.example.com/", "http://proxy.test:3128"},
      {{"", "", ""}, "https://api.example.com/", "direct://"},
      // loopback, whatever the settings
      {both, "http://127.0.0.1:11434/v1", "direct://"},
      {both, "http://127.8.9.10/", "direct://"},
      {both, "http://localhost:1234/v1", "direct://"},
      {both, "http://[::1]:8080/", "direct://"},
      // no_proxy
      {{"http://proxy.test:3128", "http://proxy.test:3128", "example.com, .corp.test"}, "https://api.example.com/", "direct://"},
      {{"http://proxy.test:3128", "http://proxy.test:3128", "example.com, .corp.test"}, "https://x.corp.test/", "direct://"},
      {{"http://proxy.test:3128", "http://proxy.test:3128", "example.com, .corp.test"}, "https://example.org/", "http://proxy.test:3128"},
      {{"http://proxy.test:3128", "http://proxy.test:3128", "*"}, "https://example.org/", "direct://"},
      {{"http://proxy.test:3128", "", "10.0.0.0/8"}, "http://10.1.2.3/", "direct://"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(route(c.settings, c.url), c.route) << c.url << " (no_proxy " << c.settings.no_proxy << ")";
}

TEST(ProxyResolver, ReadsTheEnvironmentLowerCaseFirst) {
  setenv("http_proxy", "http://lower.test:1", 1);
  setenv("HTTP_PROXY", "http://upper.test:2", 1);
  // With the lower-case name absent, HTTPS_PROXY has to be used; for http both exist and the
  // lower-case one must win.
  unsetenv("https_proxy");
  setenv("HTTPS_PROXY", "http://upper.test:3", 1);
  setenv("no_proxy", "a.test", 1);
  ProxySettings s = proxy_settings_from_environment();
  // Cleared before the checks, so the values do not reach later tests whatever the outcome.
  for (const char* v : {"http_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy"}) unsetenv(v);
  EXPECT_EQ(s.http, "http://lower.test:1");
  EXPECT_EQ(s.https, "http://upper.test:3");
  EXPECT_EQ(s.no_proxy, "a.test");
}

}  // namespace
}  // namespace quillet::http
