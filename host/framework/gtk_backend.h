#pragma once
// Backend-internal pieces shared by the GTK/WebKit files. Nothing outside
// host/framework/gtk_* includes this.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "command_sets.h"

namespace quillet::framework::gtk {

// The main window, parent of the native dialogs (null before it exists).
GtkWindow* main_window();

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

inline constexpr std::string_view kMessageHandler = "quillet";

// The byte channel: POST <origin>/__quillet_ipc/<command>.
inline constexpr std::string_view kStreamPath = "/__quillet_ipc/";
inline constexpr std::string_view kKeyHeader = "Quillet-Invoke-Key";
inline constexpr std::string_view kArgsHeader = "Quillet-Args";
inline constexpr std::string_view kBodyArgHeader = "Quillet-Body-Arg";
inline constexpr std::string_view kAnswerHeader = "Quillet-Answer";


// A page of the app's own origin (the fixed origin, or a path below it).
bool is_app_uri(const char* uri);
// Compares without an early exit, so timing tells nothing about the key.
bool same_secret(const std::string& a, const std::string& b);

// The script injected into the app's main frame: the bridge object holding the
// invoke key.
std::string bridge_script(const std::string& key, bool automation);

// Where a page request goes once it has passed the checks. Lives as long as the app.
struct Endpoint {
  const Router* router;
  Services* services;
  std::string key;
  WebKitWebView* view;
};

// Answers a POST to the byte channel.
void serve_byte_channel(WebKitURISchemeRequest* request, const std::string& path, const Endpoint& endpoint);

}  // namespace quillet::framework::gtk
