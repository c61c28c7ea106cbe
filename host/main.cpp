// The native host's entry and its command dispatcher.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "../config/app_config.h"
#include "commands.h"
#include "framework/app.h"
#include "framework/args.h"
#include "framework/main_loop.h"
#include "platform/temp_dir.h"

namespace quillet {

namespace {

namespace a = framework::args;

// Takes each argument in the table's order; the first bad one ends the call.
#define TAKE(var, expr)          \
  auto var##_r = (expr);         \
  if (!var##_r) return Failure{var##_r.error()}; \
  auto var = std::move(var##_r).value()

CommandResult run_print_lpt(const Json& j) {
  TAKE(bytes, a::bytes(j, "print_lpt", "bytes"));
  TAKE(port, a::text(j, "print_lpt", "port"));
  return commands::print_lpt(std::move(bytes), std::move(port));
}
CommandResult run_scan_image(const Json&) { return commands::scan_image(); }
CommandResult run_print_ibprint(const Json& j) {
  TAKE(bytes, a::bytes(j, "print_ibprint", "bytes"));
  TAKE(path, a::text(j, "print_ibprint", "ibprintPath"));
  TAKE(embosser, a::text(j, "print_ibprint", "embosserName"));
  TAKE(copies, a::optional_u32(j, "print_ibprint", "copies"));
  return commands::print_ibprint(std::move(bytes), std::move(path), std::move(embosser), copies);
}
CommandResult run_ocr_tesseract(const Json& j) {
  TAKE(exe, a::text(j, "ocr_tesseract", "exePath"));
  TAKE(image, a::text(j, "ocr_tesseract", "imagePath"));
  TAKE(lang, a::text(j, "ocr_tesseract", "lang"));
  return commands::ocr_tesseract(std::move(exe), std::move(image), std::move(lang));
}
CommandResult run_list_lpt_ports(const Json&) { return commands::list_lpt_ports(); }
CommandResult run_remove_temp_file(const Json& j) {
  TAKE(path, a::text(j, "remove_temp_file", "path"));
  return commands::remove_temp_file(std::move(path));
}
CommandResult run_assistant_get_key(const Json& j) {
  TAKE(id, a::text(j, "assistant_get_key", "providerId"));
  return commands::assistant_get_key(std::move(id));
}
CommandResult run_assistant_set_key(const Json& j) {
  TAKE(id, a::text(j, "assistant_set_key", "providerId"));
  TAKE(key, a::optional_text(j, "assistant_set_key", "key"));
  return commands::assistant_set_key(std::move(id), std::move(key));
}
CommandResult run_tesseract_available(const Json& j) {
  TAKE(exe, a::text(j, "tesseract_available", "exePath"));
  return commands::tesseract_available(std::move(exe));
}
#undef TAKE

enum class Kind { quick, long_running };
struct Command {
  Kind kind;
  CommandResult (*run)(const Json&);
};

const std::map<std::string, Command, std::less<>>& command_table() {
  static const std::map<std::string, Command, std::less<>> table{
      {"print_lpt", {Kind::long_running, run_print_lpt}},
      {"scan_image", {Kind::long_running, run_scan_image}},
      {"print_ibprint", {Kind::long_running, run_print_ibprint}},
      {"ocr_tesseract", {Kind::long_running, run_ocr_tesseract}},
      {"list_lpt_ports", {Kind::quick, run_list_lpt_ports}},
      {"remove_temp_file", {Kind::quick, run_remove_temp_file}},
      {"assistant_get_key", {Kind::quick, run_assistant_get_key}},
      {"assistant_set_key", {Kind::quick, run_assistant_set_key}},
      {"tesseract_available", {Kind::quick, run_tesseract_available}},
  };
  return table;
}

// No exception crosses the bridge: one that escapes a body becomes its failure.
CommandResult run_guarded(const Command& command, const Json& args) {
  try {
    return command.run(args);
  } catch (const std::exception& e) {
    return Failure{e.what()};
  } catch (...) {
    return Failure{"unknown error"};
  }
}

}  // namespace

bool dispatch_command(framework::Request& request) {
  auto it = command_table().find(request.name);
  if (it == command_table().end()) return false;
  const Command& command = it->second;
  if (command.kind == Kind::quick) {
    request.reply(run_guarded(command, request.args));
    return true;
  }
  framework::run_on_worker([&command, args = request.args, reply = request.reply] {
    reply(run_guarded(command, args));
  });
  return true;
}

namespace {

struct Context {
  framework::AppContext app;
  std::string error;
};

Context generated_context() {
  Context c;
  c.app.assets = framework::embedded_assets();
  auto temp = platform::private_temp_dir();
  if (!temp) c.error = temp.error();
  else c.app.temp = temp.value();
  return c;
}

void* context_thread_main(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

[[noreturn]] void fail(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::exit(1);
}

}  // namespace

// Runs `body` on a thread of its own with an 8 MiB stack and waits for it.
bool run_on_startup_thread(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, 8 * 1024 * 1024) == 0 &&
            pthread_create(&thread, &attr, context_thread_main, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  return true;
}

int app_main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;

  framework::Builder builder;
  builder.plugin(framework::fs_commands())
      .plugin(framework::dialog_commands())
      .plugin(framework::clipboard_commands())
      .plugin(framework::http_commands())
      .invoke_handler(dispatch_command)
      .automation(automation);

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
  if (status != 0) std::fprintf(stderr, "error while running the application\n");
  return status;
}

}  // namespace quillet

#ifndef QUILLET_NO_ENTRY
int main(int argc, char** argv) { return quillet::app_main(argc, argv); }
#endif
