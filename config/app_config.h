#pragma once
// The application's own configuration, compiled in. Nothing of it is read from a
// file or the environment.
#include <string_view>

namespace quillet::config {

inline constexpr std::string_view kProductName = "Quillet";
inline constexpr std::string_view kVersion = "0.3.0";
inline constexpr std::string_view kIdentifier = "org.tamsel.quillet";
inline constexpr std::string_view kPackageName = "quillet-app";

// The fixed origin the front-end is served from, scheme://host. IndexedDB and
// local storage hang on it, so it must never change between releases.
inline constexpr std::string_view kScheme = "quillet";
inline constexpr std::string_view kHost = "localhost";

// The web view's data lives in this folder below the user's data and cache
// folders ($XDG_DATA_HOME/quillet).
inline constexpr std::string_view kDataFolder = "quillet";

struct WindowConfig {
  std::string_view label;
  std::string_view url;  // an application asset
  std::string_view title;
  int width;
  int height;
};

inline constexpr WindowConfig kMainWindow{"main", "index.html", kProductName, 1280, 800};

// Scripts, workers and fonts only from the app's own origin: the page has native
// commands behind it, so injected script must never run, and no text is ever
// evaluated as script. WebAssembly may be compiled ('wasm-unsafe-eval'): the PDF
// reader's image decoders (JPEG 2000, JBIG2) are WebAssembly modules served
// from the app's own assets. Inline styles stay allowed (the UI sets style
// attributes); images and object URLs of the page's own data (blob:, data:) are
// needed by the image and PDF import.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; font-src 'self'; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "connect-src 'self' data: blob:; media-src 'self' data: blob:; object-src 'none'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

}  // namespace quillet::config
