// Loaded by WebKit into the web view's own process, not into the app. It gives
// the app's page one function, __quilletReleaseMemory(), that asks the web
// engine to give back what it keeps after heavy work (its caches, compiled
// code, free heap pages) as it does by itself only under memory pressure. After
// a long import the process otherwise stays tens of megabytes above where it
// was, for the rest of the session.
//
// The engine's memory-pressure handler has no public entry, so it is looked up
// by its exported name; where it is missing the function answers false and
// nothing happens.
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kFunctionName = "__quilletReleaseMemory";

// WTF::MemoryPressureHandler::singleton() and its releaseMemory(Critical, Synchronous);
// both enums are one-byte booleans.
using Singleton = void* (*)();
using ReleaseMemory = void (*)(void* handler, bool critical, bool synchronous);

struct PressureHandler {
  Singleton singleton = nullptr;
  ReleaseMemory release = nullptr;
};

const PressureHandler& pressure_handler() {
  static const PressureHandler handler = [] {
    PressureHandler h;
    h.singleton = reinterpret_cast<Singleton>(dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv"));
    h.release = reinterpret_cast<ReleaseMemory>(
        dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"));
    return h;
  }();
  return handler;
}

std::string app_origin;  // set once when the process loads this module
bool release_pending = false;

// On the next turn of the loop, when no script runs: the collection then sees
// what the page's last task let go.
gboolean release_now(gpointer) {
  release_pending = false;
  const auto& h = pressure_handler();
  h.release(h.singleton(), true, true);
  return G_SOURCE_REMOVE;
}

gboolean release_memory(gpointer) {
  const auto& h = pressure_handler();
  if (!h.singleton || !h.release) return FALSE;
  if (!release_pending) {
    release_pending = true;
    g_idle_add(release_now, nullptr);
  }
  return TRUE;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // Only the app's own pages get it.
  const char* uri = webkit_frame_get_uri(frame);
  if (app_origin.empty() || !uri || std::strncmp(uri, app_origin.c_str(), app_origin.size()) != 0 ||
      uri[app_origin.size()] != '/')
    return;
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
