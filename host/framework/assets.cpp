/*
 * Resolves a request path to a front-end file and its MIME type. serve_asset normalises the path
 * and asks the store for one candidate key after another; embedded_assets supplies a store that
 * reads the executable's resources. Since "/index.html" is the last candidate, an unknown path
 * gets the start page, and the lookup fails only when that is missing too.
 */
#include "assets.h"

#include <gio/gio.h>

#include "../base/glib_owned.h"

namespace quillet::framework {

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Where the build puts the front-end in the executable's resources.
constexpr const char* kResourceRoot = "/quillet/assets";

}  // namespace

std::string mime_type(std::string_view key, const std::string& bytes) {
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js") || ends_with(key, ".mjs")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".wasm")) return "application/wasm";
  gboolean uncertain = FALSE;
  // No file name is passed, so the guess rests on the bytes alone.
  GOwned<char> type(
      g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &uncertain));
  GOwned<char> mime(g_content_type_get_mime_type(type.get()));
  return mime ? mime.get() : "application/octet-stream";
}

Result<ServedAsset> serve_asset(std::string_view request_path, const AssetStore& store,
                                const std::function<void(const std::string&)>& log) {
  std::string path(request_path);
  if (!path.empty() && path.back() == '/') path.pop_back();
  // Decoding follows the trim, so a final "%2F" stays as a slash. A path that cannot be decoded is
  // used as it came.
  if (GOwned<char> decoded(g_uri_unescape_string(path.c_str(), nullptr)); decoded) path = decoded.get();
  if (path.empty()) path = "index.html";
  // Store keys start with a slash: "/" is trimmed to "", becomes "index.html" and is looked up as
  // "/index.html".
  std::string key = path.front() == '/' ? path : "/" + path;

  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (candidate != key && log) log("Asset `" + path + "` not found; fallback to " + candidate);
    if (auto bytes = store(candidate)) {
      std::string mime = mime_type(candidate, *bytes);
      return ServedAsset{candidate, std::move(*bytes), std::move(mime)};
    }
  }
  return Failure{"asset not found: " + path};
}

AssetStore embedded_assets() {
  return [](const std::string& key) -> std::optional<std::string> {
    std::string name = kResourceRoot + key;
    GOwned<GBytes> data(g_resources_lookup_data(name.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!data) return std::nullopt;
    gsize size = 0;
    auto* p = static_cast<const char*>(g_bytes_get_data(data.get(), &size));
    // GLib may give a null pointer for empty data. The bytes are copied before their owner
    // releases them.
    return std::string(p ? p : "", size);
  };
}

}  // namespace quillet::framework
