// The HTTP fetch command set.
#include "fetch_service.h"
#include "framework/command_sets.h"
#include "framework/permissions.h"

namespace quillet::framework {

CommandSet http_commands() {
  // One service for the app, created on first use on the main thread.
  auto service = std::make_shared<std::unique_ptr<http::FetchService>>();
  auto get = [service](const Permissions& permissions) -> http::FetchService& {
    // The URL scope of the app's grants, kept by value: the service may outlive
    // the app's objects at exit.
    if (!*service)
      *service = std::make_unique<http::FetchService>([permissions](const std::string& url) {
        return permissions.url_allowed(url);
      });
    return **service;
  };
  using Method = void (http::FetchService::*)(const Json&, http::FetchService::Reply);
  CommandSet set{"http", {}};
  const std::pair<const char*, Method> methods[] = {
      {"fetch", &http::FetchService::fetch},
      {"fetch_send", &http::FetchService::fetch_send},
      {"fetch_read_body", &http::FetchService::fetch_read_body},
      {"fetch_cancel", &http::FetchService::fetch_cancel},
      {"fetch_cancel_body", &http::FetchService::fetch_cancel_body},
  };
  for (auto [name, method] : methods) {
    set.commands.emplace_back(name, [get, method](ArgReader& a, Reply reply, Services& s) {
      (get(s.permissions).*method)(a.all(), [reply](CommandResult r) { reply(std::move(r)); });
    });
  }
  // Requests of a page that is gone would hold their connections forever.
  set.page_gone = [service] {
    if (*service) (*service)->cancel_all();
  };
  return set;
}

}  // namespace quillet::framework
