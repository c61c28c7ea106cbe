#include "dispatcher.h"

#include <exception>
#include <functional>
#include <map>
#include <string>

#include "commands.h"
#include "framework/args.h"
#include "framework/main_loop.h"

namespace quillet::commands {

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
  return print_lpt(std::move(bytes), std::move(port));
}
CommandResult run_scan_image(const Json&) { return scan_image(); }
CommandResult run_print_ibprint(const Json& j) {
  TAKE(bytes, a::bytes(j, "print_ibprint", "bytes"));
  TAKE(path, a::text(j, "print_ibprint", "ibprintPath"));
  TAKE(embosser, a::text(j, "print_ibprint", "embosserName"));
  TAKE(copies, a::optional_u32(j, "print_ibprint", "copies"));
  return print_ibprint(std::move(bytes), std::move(path), std::move(embosser), copies);
}
CommandResult run_ocr_tesseract(const Json& j) {
  TAKE(exe, a::text(j, "ocr_tesseract", "exePath"));
  TAKE(image, a::text(j, "ocr_tesseract", "imagePath"));
  TAKE(lang, a::text(j, "ocr_tesseract", "lang"));
  return ocr_tesseract(std::move(exe), std::move(image), std::move(lang));
}
CommandResult run_list_lpt_ports(const Json&) { return list_lpt_ports(); }
CommandResult run_remove_temp_file(const Json& j) {
  TAKE(path, a::text(j, "remove_temp_file", "path"));
  return remove_temp_file(std::move(path));
}
CommandResult run_assistant_get_key(const Json& j) {
  TAKE(id, a::text(j, "assistant_get_key", "providerId"));
  return assistant_get_key(std::move(id));
}
CommandResult run_assistant_set_key(const Json& j) {
  TAKE(id, a::text(j, "assistant_set_key", "providerId"));
  TAKE(key, a::optional_text(j, "assistant_set_key", "key"));
  return assistant_set_key(std::move(id), std::move(key));
}
CommandResult run_tesseract_available(const Json& j) {
  TAKE(exe, a::text(j, "tesseract_available", "exePath"));
  return tesseract_available(std::move(exe));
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

}  // namespace quillet::commands
