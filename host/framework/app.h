#pragma once
// The desktop application: one window with its web view, the embedded front-end
// under the app's own origin, the request bridge and the command sets. The only
// door to the GTK/WebKit backend.
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"
#include "command_sets.h"

namespace quillet::framework {

// What the app is built from: the embedded front-end and the private temporary
// folder that "$TEMP" of the file scope stands for.
struct AppContext {
  AssetStore assets;
  std::filesystem::path temp;
};

class Builder {
 public:
  Builder& plugin(const CommandSet& set);
  Builder& invoke_handler(CommandHandler handler);
  // With `automation`, WebDriver may drive the window.
  Builder& automation(bool allowed);
  // Adds the core sets (path, event, window), opens the window "main" and runs
  // the main loop until the window is destroyed. Returns the exit status.
  int run(AppContext context);

 private:
  Router router_;
  bool automation_ = false;
};

// The web view's preferred languages from the locale's language names
// ("cs_CZ.UTF-8", "cs", "C" -> "cs-CZ", "cs").
std::vector<std::string> preferred_languages(const char* const* language_names);

}  // namespace quillet::framework
