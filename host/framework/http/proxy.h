#pragma once
// Which proxy a request goes through: taken from the environment only
// (http_proxy, https_proxy, no_proxy), never from desktop settings.
#include <gio/gio.h>

#include <string>

namespace quillet::http {

struct ProxySettings {
  std::string http;      // proxy for http:// addresses, empty = direct
  std::string https;     // proxy for https:// addresses, empty = direct
  std::string no_proxy;  // comma-separated hosts, domains or address ranges that go direct
};

// Reads http_proxy/HTTP_PROXY, https_proxy/HTTPS_PROXY and no_proxy/NO_PROXY.
ProxySettings proxy_settings_from_environment();

// A resolver for the session (new reference). Loopback addresses and names
// always go direct, whatever the settings say.
GProxyResolver* make_proxy_resolver(const ProxySettings& settings);

}  // namespace quillet::http
