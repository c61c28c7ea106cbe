/*
 * Looks a request up by name in a fixed table, reads its arguments in a small adapter and sends
 * the outcome through the request's reply. The kind of the table entry decides the path: quick and
 * long-running entries return a result that is then replied, on the calling thread or on a worker,
 * while waiting entries are handed the reply and call it themselves. Both paths run inside a guard
 * that turns exceptions into failures. A name outside the table gets no reply here, only false for
 * the caller.
 */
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

using framework::ArgReader;

CommandResult run_print_lpt(ArgReader& a) {
  auto bytes = a.bytes("bytes");
  auto port = a.text("port");
  // The reader is tested once after all the reads, so the values go on only when none of them
  // failed; the other adapters follow the same pattern.
  if (!a) return a.failure();
  return print_lpt(std::move(bytes), std::move(port));
}
CommandResult run_scan_image(ArgReader&) { return scan_image(); }
CommandResult run_print_ibprint(ArgReader& a) {
  auto bytes = a.bytes("bytes");
  auto path = a.text("ibprintPath");
  auto embosser = a.text("embosserName");
  auto copies = a.optional_u32("copies");
  if (!a) return a.failure();
  return print_ibprint(std::move(bytes), std::move(path), std::move(embosser), copies);
}
CommandResult run_ocr_tesseract(ArgReader& a) {
  auto exe = a.text("exePath");
  auto image = a.text("imagePath");
  auto lang = a.text("lang");
  if (!a) return a.failure();
  return ocr_tesseract(std::move(exe), std::move(image), std::move(lang));
}
CommandResult run_list_lpt_ports(ArgReader&) { return list_lpt_ports(); }
CommandResult run_remove_temp_file(ArgReader& a) {
  auto path = a.text("path");
  if (!a) return a.failure();
  return remove_temp_file(std::move(path));
}
void start_assistant_get_key(ArgReader& a, Answer answer) {
  auto id = a.text("providerId");
  if (!a) return answer(a.failure());
  assistant_get_key(std::move(id), std::move(answer));
}
void start_assistant_set_key(ArgReader& a, Answer answer) {
  auto id = a.text("providerId");
  auto key = a.optional_text("key");
  if (!a) return answer(a.failure());
  assistant_set_key(std::move(id), std::move(key), std::move(answer));
}
CommandResult run_tesseract_available(ArgReader& a) {
  auto exe = a.text("exePath");
  if (!a) return a.failure();
  return tesseract_available(std::move(exe));
}

// Quick commands answer on the main thread at once, long ones on a worker;
// waiting ones start on the main thread and answer when what they wait for
// does, blocking nothing meanwhile.
enum class Kind { quick, long_running, waiting };
// An entry must fill the pointer its kind calls: start for waiting, run for the other two. The
// guards call it without a null test.
struct Command {
  Kind kind;
  CommandResult (*run)(ArgReader&) = nullptr;
  void (*start)(ArgReader&, Answer) = nullptr;  // waiting commands
};

// Built on first use and not changed afterwards, so references to its names and entries stay valid
// while the program runs; the worker's lambda depends on that.
const std::map<std::string, Command, std::less<>>& command_table() {
  static const std::map<std::string, Command, std::less<>> table{
      {"print_lpt", {Kind::long_running, run_print_lpt}},
      {"scan_image", {Kind::long_running, run_scan_image}},
      {"print_ibprint", {Kind::long_running, run_print_ibprint}},
      {"ocr_tesseract", {Kind::long_running, run_ocr_tesseract}},
      {"list_lpt_ports", {Kind::quick, run_list_lpt_ports}},
      {"remove_temp_file", {Kind::quick, run_remove_temp_file}},
      {"assistant_get_key", {Kind::waiting, nullptr, start_assistant_get_key}},
      {"assistant_set_key", {Kind::waiting, nullptr, start_assistant_set_key}},
      {"tesseract_available", {Kind::quick, run_tesseract_available}},
  };
  return table;
}

// No exception crosses the bridge: one that escapes a body becomes its failure.
CommandResult run_guarded(const std::string& name, const Command& command, Json& args) {
  try {
    ArgReader reader(args, name);
    return command.run(reader);
  } catch (const std::exception& e) {
    return Failure{e.what()};
  } catch (...) {
    return Failure{"unknown error"};
  }
}

// Passes start a copy of the answer, so the handlers below still hold one to call when start
// throws.
void start_guarded(const std::string& name, const Command& command, Json& args, const Answer& answer) {
  try {
    ArgReader reader(args, name);
    command.start(reader, answer);
  } catch (const std::exception& e) {
    answer(Failure{e.what()});
  } catch (...) {
    answer(Failure{"unknown error"});
  }
}

}  // namespace

bool dispatch_command(framework::Request& request) {
  auto it = command_table().find(request.name);
  if (it == command_table().end()) return false;
  const Command& command = it->second;
  if (command.kind == Kind::waiting) {
    // The reply answers once: a later answer after a thrown one is dropped.
    start_guarded(it->first, command, request.args, request.reply);
    return true;
  }
  if (command.kind == Kind::quick) {
    request.reply(run_guarded(it->first, command, request.args));
    return true;
  }
  // The worker may run after this call has returned, so the arguments are moved and the reply is
  // copied into the lambda, while name and command can be references into the static table. It is
  // mutable because run_guarded takes the arguments by non-const reference.
  framework::run_on_worker([&name = it->first, &command, args = std::move(request.args), reply = request.reply]() mutable {
    reply(run_guarded(name, command, args));
  });
  return true;
}

}  // namespace quillet::commands
