#pragma once
// The front-end's files, embedded compressed in the executable, and the lookup
// the URL scheme handler serves them by.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "../base/result.h"

namespace quillet::framework {

// Finds an entry by its key (an absolute path such as "/index.html") and gives
// its uncompressed bytes.
using AssetStore = std::function<std::optional<std::string>(const std::string& key)>;

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string mime;
};

// Path -> entry: drop one trailing "/", percent-decode, "" means "index.html";
// then the key, key + ".html", key + "/index.html" and "/index.html" in turn.
// Each fallback is noted through `log`. Fails with "asset not found: <path>".
Result<ServedAsset> serve_asset(std::string_view request_path, const AssetStore& store,
                                const std::function<void(const std::string&)>& log);

// By extension for pages, scripts and stylesheets; by content for the rest.
std::string mime_type(std::string_view key, const std::string& bytes);

// The table compiled into this executable.
AssetStore embedded_assets();

}  // namespace quillet::framework
