// Whether WebKit's sandbox can run here. It runs each web view process under
// bubblewrap, with a D-Bus proxy, from these fixed paths; where user
// namespaces are not allowed (some containers) or a program is missing, WebKit
// would abort the app at its first web process. So the namespaces are tried
// first, while the rest of the app starts.
//
// WebKit 2.50's proxy for the accessibility bus does not pass on the news of
// screen readers that start listening later: one started after the app would
// hear nothing of the page's focus. Where the desktop's accessibility is on,
// the page therefore goes without the sandbox.
#include <memory>

#include "gtk_webkitgtk.h"

namespace quillet::framework::gtk {

namespace {

constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";
// A trial that has not ended by then counts as a sandbox that cannot run.
constexpr guint kTrialSeconds = 5;

struct Outcome {
  bool done = false;
  std::string text;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
  auto* outcome = static_cast<Outcome*>(data);
  auto* trial = G_SUBPROCESS(source);
  GOwned<char> err;
  GOwned<GError> error;
  if (!g_subprocess_communicate_utf8_finish(trial, result, nullptr, out(err), out(error))) {
    outcome->text = error->message;
  } else if (!g_subprocess_get_successful(trial)) {
    outcome->text = err && *err.get() ? g_strstrip(err.get()) : "bubblewrap ended with an error";
  }
  outcome->done = true;
}

bool setting_on(GSettingsSchemaSource* source, const char* schema_id, const char* key) {
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
  if (!schema) return false;  // a desktop without it: off
  const bool known = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  if (!known) return false;
  GOwned<GSettings> settings(g_settings_new(schema_id));
  return g_settings_get_boolean(settings.get(), key);
}

bool accessibility_on() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source && (setting_on(source, "org.gnome.desktop.interface", "toolkit-accessibility") ||
                    setting_on(source, "org.gnome.desktop.a11y.applications", "screen-reader-enabled"));
}

}  // namespace

SandboxProbe::SandboxProbe() {
  if (!g_file_test(kDBusProxy, G_FILE_TEST_IS_EXECUTABLE)) {
    failure_ = std::string(kDBusProxy) + " is missing";
    return;
  }
  GOwned<GError> error;
  // The namespaces WebKit's sandbox asks for, around a program that does nothing.
  trial_.reset(g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                              G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                out(error), kBubblewrap, "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent",
                                "--", "/bin/true", nullptr));
  if (!trial_) failure_ = std::string(kBubblewrap) + ": " + error->message;
}

std::string SandboxProbe::failure() {
  if (!trial_) return failure_;
  GOwned<GSubprocess> trial = std::move(trial_);
  // Waits on a context of its own: nothing else of the app runs meanwhile.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Outcome outcome;
  g_subprocess_communicate_utf8_async(trial.get(), nullptr, nullptr, on_communicated, &outcome);
  const gint64 end = g_get_monotonic_time() + kTrialSeconds * G_USEC_PER_SEC;
  while (!outcome.done && g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(context, FALSE)) g_usleep(1000);
  }
  if (!outcome.done) {
    g_subprocess_force_exit(trial.get());
    while (!outcome.done) g_main_context_iteration(context, TRUE);
    outcome.text = "bubblewrap did not finish";
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  failure_ = outcome.text;
  if (failure_.empty() && accessibility_on())
    failure_ = "the desktop's accessibility is on, and a screen reader started after the app would not hear the page "
               "through WebKit's sandbox";
  return failure_;
}

}  // namespace quillet::framework::gtk
