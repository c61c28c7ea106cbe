// Loaded by WebKit into the web view's own process, not into the app. It gives
// the app's page one function, __quilletReleaseMemory(), that has the web view
// give back what heavy work left behind once the page's current task is done:
// the JavaScript engine collects what the page let go (JavaScriptCore's public
// JSGarbageCollect), and the C heap then returns its free pages to the system
// (glibc's malloc_trim). Together with the web context's small cache model and
// the import's workers that end, this brings the process back near where it
// was before a long import.
//
// Only public, documented entry points are used: the engine's internals change
// with every release of the library, and a call into them could crash the page.
#include <JavaScriptCore/JavaScript.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kFunctionName = "__quilletReleaseMemory";

std::string app_origin;  // set once when the process loads this module
// The page's frame while its window object stands; the release waits for an idle turn.
WebKitFrame* app_frame = nullptr;
bool release_pending = false;

// A few seconds later: the collection runs soon after it is asked for, not at
// once, and what it frees goes back to the heap only then.
gboolean trim_heap(gpointer) {
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

// On the next turn of the loop, when no script runs: the collection then sees
// what the page's last task let go.
gboolean release_now(gpointer) {
  release_pending = false;
  if (app_frame) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    // The context of the page's own script world, as JavaScriptCore's C API takes it.
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(app_frame);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (context) JSGarbageCollect(context);
  }
  g_timeout_add_seconds(5, trim_heap, nullptr);
  return G_SOURCE_REMOVE;
}

gboolean release_memory(gpointer) {
  if (!release_pending) {
    release_pending = true;
    g_idle_add(release_now, nullptr);
  }
  return TRUE;
}

bool is_app_page(const char* uri) {
  return !app_origin.empty() && uri && std::strncmp(uri, app_origin.c_str(), app_origin.size()) == 0 &&
         uri[app_origin.size()] == '/';
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // Only the app's own pages get it.
  WebKitFrame* kept = is_app_page(webkit_frame_get_uri(frame)) ? frame : nullptr;
  if (kept != app_frame) {
    if (app_frame) g_object_remove_weak_pointer(G_OBJECT(app_frame), reinterpret_cast<gpointer*>(&app_frame));
    app_frame = kept;
    if (app_frame) g_object_add_weak_pointer(G_OBJECT(app_frame), reinterpret_cast<gpointer*>(&app_frame));
  }
  if (!app_frame) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, kFunctionName, G_CALLBACK(release_memory), nullptr, nullptr, G_TYPE_BOOLEAN, 0);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_set_property(global, kFunctionName, function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                               const GVariant* data) {
  if (data && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING))
    app_origin = g_variant_get_string(const_cast<GVariant*>(data), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
