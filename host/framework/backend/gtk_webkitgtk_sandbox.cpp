// Whether WebKit's sandbox can run here. It runs each web view process under
// bubblewrap, with a D-Bus proxy, from these fixed paths; where user
// namespaces are not allowed (some containers) or a program is missing, WebKit
// would abort the app at its first web process. So the namespaces are tried
// first, while the rest of the app starts.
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
  return failure_;
}

}  // namespace quillet::framework::gtk
