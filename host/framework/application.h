#pragma once
// What the engine serves: the portable side of the application. The engine
// hands it the page's requests once they passed the engine's own checks (the
// view, the frame, the key), the asset requests, and what happens to the page
// and the window.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app.h"

namespace quillet::framework {

class Engine;

class Application {
 public:
  Application(AppContext context, const Router& router, bool automation);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const AppSettings& settings() const { return context_.settings; }
  bool automation() const { return automation_; }
  // The app's own folders below the user's data and cache folders: the web
  // view's data and what the app remembers. Never in the page's file scope.
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::filesystem::path& cache_dir() const { return cache_dir_; }
  // Why the data folder could not be made or written at start ("data_folder_failed:
  // <folder> — <system error>"), or empty: the page tells the user.
  const std::string& data_dir_failure() const { return data_dir_failure_; }
  // A page of the app's own origin: the origin itself or a path below it.
  bool is_app_uri(std::string_view uri) const;
  // This start's invoke key, handed to the app's main frame only.
  const std::string& invoke_key() const { return key_; }
  // Compares without an early exit, so timing tells nothing about the key.
  bool key_matches(std::string_view key) const;

  // A request of the app's page.
  void handle(const std::string& cmd, Json args, Reply reply);
  // The asset for a path of the app origin, and the headers it is sent with.
  Result<ServedAsset> serve(std::string_view path) const;
  std::vector<std::pair<std::string, std::string>> asset_headers(const ServedAsset& asset) const;
  // The page was replaced, or its process ended: what it held goes.
  void page_gone();
  // The user asked to close the window. True when the page decides (it has
  // been told and destroys the window when it agrees); false: close now.
  bool close_requested();

  void attach(Engine* engine) { services_.engine = engine; }

 private:
  AppContext context_;
  const Router& router_;
  bool automation_;
  // Before data_dir_, which its making fills in.
  std::string data_dir_failure_;
  std::filesystem::path data_dir_;
  std::filesystem::path cache_dir_;
  Permissions permissions_;
  EventHub events_;
  Services services_;
  std::string key_;
};

}  // namespace quillet::framework
