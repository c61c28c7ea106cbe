#include "application.h"

#include <glib.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "../base/failure_text.h"
#include "engine.h"

namespace quillet::framework {

namespace {

// The dialogs' picks, kept for the next start.
constexpr const char* kPickedFilesName = "picked-files";

// Made before the file scope is, so the scope is closed to its real place. A
// folder that cannot be made or written is said in `failure`: the web view
// cannot keep its data there, and the page tells the user.
std::filesystem::path made_private(std::filesystem::path folder, std::string& failure) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || access(folder.c_str(), W_OK | X_OK) != 0) {
    failure = coded("data_folder_failed", folder.string(), os_error_text(errno));
    g_warning("%s", failure.c_str());
  }
  return folder;
}

// Fresh per start; lets the bridge tell the app's page from anything else that
// might reach it (other frames carry no key).
std::string make_invoke_key() {
  unsigned char raw[32];
  std::size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "no randomness for the invoke key\n");
      std::abort();
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string key;
  for (unsigned char c : raw) {
    key += hex[c >> 4];
    key += hex[c & 15];
  }
  return key;
}

}  // namespace

Application::Application(AppContext context, const Router& router, bool automation)
    : context_(std::move(context)),
      router_(router),
      automation_(automation),
      data_dir_(made_private(std::filesystem::path(g_get_user_data_dir()) / context_.settings.data_folder, data_dir_failure_)),
      cache_dir_(std::filesystem::path(g_get_user_cache_dir()) / context_.settings.data_folder),
      permissions_(context_.settings.grants),
      services_{FileScope(context_.temp, {data_dir_, cache_dir_}), events_, permissions_, nullptr,
                PickedFiles(data_dir_ / kPickedFilesName)},
      key_(make_invoke_key()) {
  services_.picked.load([files = services_.files](const PickedFile& pick) mutable { return files.regrant(pick); });
}

Application::~Application() { services_.picked.flush(); }

bool Application::is_app_uri(std::string_view uri) const {
  const std::string origin = settings().origin();
  return uri == origin || (uri.size() > origin.size() && uri.substr(0, origin.size()) == origin &&
                           uri[origin.size()] == '/');
}

bool Application::key_matches(std::string_view key) const {
  if (key.size() != key_.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(key[i] ^ key_[i]);
  return diff == 0;
}

void Application::handle(const std::string& cmd, Json args, Reply reply) {
  router_.route(cmd, std::move(args), settings().window.label, true, std::move(reply), services_);
}

Result<ServedAsset> Application::serve(std::string_view path) const {
  return serve_asset(path, context_.assets, [](const std::string& line) { g_debug("%s", line.c_str()); });
}

std::vector<std::pair<std::string, std::string>> Application::asset_headers(const ServedAsset& asset) const {
  return {{"Content-Security-Policy", settings().content_security_policy},
          {"X-Content-Type-Options", "nosniff"},
          // With nosniff the stylesheet check reads the header, not only the response's type.
          {"Content-Type", asset.mime}};
}

void Application::page_gone() {
  events_.clear();
  router_.page_gone();
}

bool Application::close_requested() {
  if (!events_.has_listeners(kCloseRequestedEvent) || !services_.engine) return false;  // nobody asks: close
  services_.engine->emit(kCloseRequestedEvent, nullptr);
  return true;
}

}  // namespace quillet::framework
