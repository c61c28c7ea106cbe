#pragma once
// Permission grants of the page in the window "main", for content served from the
// app's own origin only. Keys are "plugin:<set>|<command>". Nothing is denied
// explicitly; what is not listed is refused.
#include <array>
#include <string_view>

namespace quillet::config {

inline constexpr std::string_view kGrantedWindow = "main";

// Only commands the app's sets carry are granted: a key granted ahead of its
// command would grant whatever is later added under that name, unseen.
inline constexpr std::array<std::string_view, 20> kGrantedCommands{
    // event: behind the window's close request
    "plugin:event|listen", "plugin:event|unlisten",
    // path
    "plugin:path|join", "plugin:path|resolve_directory",
    // window
    "plugin:window|title", "plugin:window|set_title", "plugin:window|destroy",
    // dialog (message serves confirmations; the separate ask/confirm do not exist)
    "plugin:dialog|open", "plugin:dialog|save", "plugin:dialog|message",
    // ocr: the native dialog that chooses the Tesseract program
    "plugin:ocr|choose_tesseract",
    // clipboard
    "plugin:clipboard-manager|write_text", "plugin:clipboard-manager|read_text",
    // http, each behind the URL scope
    "plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body",
    "plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body",
    // fs, each behind the file scope
    "plugin:fs|read_file", "plugin:fs|write_file",
};

// URL scope of the HTTP commands (allow list): any https address, and plain http
// to the loopback host by name or IPv4 address, any port.
inline constexpr std::array<std::string_view, 2> kHttpLoopbackHosts{"localhost", "127.0.0.1"};

}  // namespace quillet::config
