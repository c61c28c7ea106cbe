/*
 * Wires the command sets and the dispatcher into a builder, builds the application context on a
 * separate thread, runs the application and returns its status. The context thread is joined
 * before anything reads its result, so the two threads need no lock. A context that carries an
 * error ends the start before the builder runs. The remembered Tesseract program is loaded with
 * the context and flushed after the run.
 */
#include "startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../config/app_config.h"
#include "../config/grants.h"
#include "commands/dispatcher.h"
#include "commands/tesseract_program.h"
#include "framework/app.h"
#include "platform/temp_dir.h"

namespace quillet {

namespace {

// A non-empty error means that app is incomplete and must not be run.
struct Context {
  framework::AppContext app;
  std::string error;
};

Context generated_context() {
  Context c;
  c.app.settings = app_settings();
  c.app.assets = framework::embedded_assets();
  auto temp = platform::private_temp_dir();
  // The failure is only recorded here; app_main prints it after the join and returns 1.
  if (!temp) c.error = temp.error();
  else c.app.temp = temp.value();
  // Reads the remembered Tesseract program here, not on the main loop.
  commands::tesseract_programs();
  return c;
}

// The pthread entry point takes a plain pointer, so the function object is used in place and not
// copied. It must outlive the thread, which the join in run_on_startup_thread ensures.
void* context_thread_main(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

[[noreturn]] void fail(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::exit(1);
}

}  // namespace

framework::AppSettings app_settings() {
  framework::AppSettings s;
  s.product_name = config::kProductName;
  s.version = config::kVersion;
  s.scheme = config::kScheme;
  s.host = config::kHost;
  s.data_folder = config::kDataFolder;
  const auto& w = config::kMainWindow;
  // Filled by position: the order of these values must match the window type.
  s.window = {std::string(w.label), std::string(w.url), std::string(w.title), w.width, w.height};
  s.content_security_policy = config::kContentSecurityPolicy;
  s.grants.window = config::kGrantedWindow;
  s.grants.commands.assign(config::kGrantedCommands.begin(), config::kGrantedCommands.end());
  s.grants.http_loopback_hosts.assign(config::kHttpLoopbackHosts.begin(), config::kHttpLoopbackHosts.end());
  return s;
}

bool run_on_startup_thread(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) return false;
  // The && keeps the thread from being created with another stack size when 8388608 bytes are
  // refused.
  bool ok = pthread_attr_setstacksize(&attr, 8 * 1024 * 1024) == 0 &&
            pthread_create(&thread, &attr, context_thread_main, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  // Linux allows 15 characters besides the final NUL, and this name has exactly 15; a longer one
  // would not be set.
  pthread_setname_np(thread, "gen-app-context");
  // Waiting here lets body refer to the caller's locals and makes its writes visible to the
  // caller.
  pthread_join(thread, nullptr);
  return true;
}

std::vector<framework::CommandSet> app_command_sets() {
  return {framework::fs_commands(), framework::dialog_commands(), framework::clipboard_commands(),
          framework::http_commands(), commands::ocr_program_commands()};
}

int app_main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;

  framework::Builder builder;
  for (const framework::CommandSet& set : app_command_sets()) builder.plugin(set);
  builder.invoke_handler(commands::dispatch_command).automation(automation);

  // The context is built on a thread of its own with an 8 MiB stack.
  Context context;
  if (!run_on_startup_thread([&context] { context = generated_context(); }))
    fail("unable to create thread with 8MiB stack");
  if (!context.error.empty()) {
    std::fprintf(stderr, "the generated application context failed during its creation: %s\n",
                 context.error.c_str());
    return 1;
  }
  int status = builder.run(std::move(context.app));
  // Runs for a failed status too, so a choice made during the run is not tied to a clean end.
  commands::tesseract_programs().flush();
  if (status != 0) std::fprintf(stderr, "error while running the application\n");
  return status;
}

}  // namespace quillet
