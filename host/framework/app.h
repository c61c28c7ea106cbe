#pragma once
// The desktop application: one window with its web view, the front-end served
// from the embedded assets under the app's own origin, the request bridge and
// the command sets. What the app is (its name, origin, window, content policy
// and grants) comes from the app; the framework knows none of it itself.
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"
#include "command_sets.h"
#include "permissions.h"

namespace quillet::framework {

struct WindowSettings {
  std::string label;  // the grants name it
  std::string url;    // an asset of the app, e.g. "index.html"
  std::string title;
  int width = 0;
  int height = 0;
};

struct AppSettings {
  std::string product_name;
  std::string version;  // "major.minor.micro"
  // The front-end's fixed origin, scheme://host. Web storage hangs on it.
  std::string scheme;
  std::string host;
  // The folder below the user's data and cache folders for the web view's data
  // and the files the app remembers; the page's file scope never reaches it.
  std::string data_folder;
  WindowSettings window;
  // Sent with every served asset.
  std::string content_security_policy;
  Grants grants;

  std::string origin() const { return scheme + "://" + host; }
};

// What the app is built from: its settings, the embedded front-end and the
// private temporary folder that "$TEMP" of the file scope stands for.
struct AppContext {
  AppSettings settings;
  AssetStore assets;
  std::filesystem::path temp;
};

class Builder {
 public:
  Builder& plugin(const CommandSet& set);
  Builder& invoke_handler(CommandHandler handler);
  // With `automation`, WebDriver may drive the window.
  Builder& automation(bool allowed);
  // Adds the core sets (path, event, window), opens the window and runs its
  // event loop until the window is destroyed. Returns the exit status.
  int run(AppContext context);

 private:
  Router router_;
  bool automation_ = false;
};

// The web view's preferred languages from the locale's language names
// ("cs_CZ.UTF-8", "cs", "C" -> "cs-CZ", "cs").
std::vector<std::string> preferred_languages(const char* const* language_names);

}  // namespace quillet::framework
