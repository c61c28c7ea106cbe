// The dialog and clipboard command sets. Their arguments are read here; the
// engine shows the dialogs and holds the clipboard. Dialogs are asynchronous:
// the main loop keeps running while they are open.
#include <filesystem>

#include "command_sets.h"
#include "engine.h"

namespace quillet::framework {

namespace {

// Reads leniently: a missing or malformed list gives no filters, and a wrong entry is skipped
// instead of failing the command. For example, the extensions ["txt", 5] keep only "txt".
std::vector<FileFilter> filters_of(const ArgReader& a) {
  std::vector<FileFilter> filters;
  const Json* list = a.setting("filters");
  if (!list || !list->is_array()) return filters;
  for (const Json& f : *list) {
    if (!f.is_object()) continue;
    FileFilter filter;
    if (auto name = f.find("name"); name != f.end() && name->is_string()) filter.name = name->get<std::string>();
    if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array())
      for (const Json& e : *ext)
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    // Kept even when the name or the extensions were missing, so a backend has to cope with an
    // empty filter.
    filters.push_back(std::move(filter));
  }
  return filters;
}

FileDialogRequest file_dialog_of(const ArgReader& a, bool save) {
  FileDialogRequest request;
  request.save = save;
  request.multiple = !save && a.flag_setting("multiple");
  request.title = a.text_setting("title", save ? "Save" : "Open");
  request.filters = filters_of(a);
  const std::filesystem::path default_path = a.text_setting("defaultPath", "");
  // The last component counts as a file name, without a look at the disk: "/home/u/a.txt" opens
  // "/home/u" and, when saving, proposes "a.txt". To open inside a folder the path needs a
  // trailing slash. A relative path sets no folder but can still propose a name.
  if (default_path.is_absolute()) request.folder = default_path.parent_path().string();
  if (save) request.name = default_path.filename().string();
  request.accept_label = a.text_setting("acceptLabel", "");
  request.cancel_label = a.text_setting("cancelLabel", "");
  return request;
}

void show_file_dialog(ArgReader& a, Reply reply, Services& s, bool save) {
  if (!s.engine) return reply(Failure{"no window to show a dialog on"});
  FileDialogRequest request = file_dialog_of(a, save);
  // Read before the request is moved away; the callback needs it to choose the shape of its reply.
  const bool multiple = request.multiple;
  s.engine->show_file_dialog(std::move(request), [files = s.files, picked = s.picked, multiple,
                                                  reply](std::vector<std::string> paths) mutable {
    // Null even when several files were allowed, never an empty array. This also keeps front()
    // below from an empty list.
    if (paths.empty()) return reply(Json(nullptr));  // cancelled
    // The user picked them: reachable from now on, and again after a restart.
    std::vector<PickedFile> picks;
    // A path that gets no grant is not remembered, yet it stays in the reply; a later file command
    // on it is judged by the scope as usual.
    for (const auto& path : paths)
      if (auto pick = files.grant(path)) picks.push_back(std::move(*pick));
    picked.remember(picks);
    // With "multiple" a single pick is still an array: ["/a.txt"], otherwise the plain string
    // "/a.txt".
    reply(multiple ? Json(paths) : Json(paths.front()));
  });
}

// Names match exactly, case included; an unknown one gives the single Ok button.
MessageButtons buttons_of(const std::string& name) {
  if (name == "OkCancel") return MessageButtons::ok_cancel;
  if (name == "YesNo") return MessageButtons::yes_no;
  if (name == "YesNoCancel") return MessageButtons::yes_no_cancel;
  return MessageButtons::ok;
}

// Without a kind of its own, a box that offers a choice is a question, so a
// screen reader says so; one with a single button tells something.
MessageKind kind_of(const std::string& name, MessageButtons buttons) {
  if (name == "warning") return MessageKind::warning;
  if (name == "error") return MessageKind::error;
  if (name == "info") return MessageKind::info;
  if (name == "question") return MessageKind::question;
  // Reached by unknown kinds as well as by an empty one.
  return buttons == MessageButtons::ok ? MessageKind::info : MessageKind::question;
}

// The page gets these fixed words whatever the labels say: a yes button labelled "Delete" still
// answers "Yes".
const char* answer_text(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::ok: return "Ok";
    case MessageAnswer::yes: return "Yes";
    case MessageAnswer::no: return "No";
    case MessageAnswer::cancel: break;
  }
  return "Cancel";
}

// Only the message is required; every other argument has a default. Buttons are settled before the
// kind, the default answer and the answer for closing, because all three depend on them.
void show_message(ArgReader& a, Reply reply, Services& s) {
  MessageRequest request;
  request.message = a.text("message");
  if (!a) return reply(a.failure());
  if (!s.engine) return reply(Failure{"no window to show a dialog on"});
  request.title = a.text_setting("title", "");
  request.buttons = buttons_of(a.text_setting("buttons", "Ok"));
  request.kind = kind_of(a.text_setting("kind", ""), request.buttons);
  request.ok_label = a.text_setting("okLabel", "");
  request.cancel_label = a.text_setting("cancelLabel", "");
  request.yes_label = a.text_setting("yesLabel", "");
  request.no_label = a.text_setting("noLabel", "");
  const bool yes_no = request.buttons == MessageButtons::yes_no || request.buttons == MessageButtons::yes_no_cancel;
  // Return answers the default. For a question about destroying something the
  // page makes it the answer that keeps it.
  request.default_answer = yes_no ? MessageAnswer::yes : MessageAnswer::ok;
  // With cancelDefault, YesNo defaults to no, while OkCancel and YesNoCancel default to cancel. A
  // box with only Ok ignores the flag, having no other answer to give.
  if (a.flag_setting("cancelDefault") && request.buttons != MessageButtons::ok)
    request.default_answer = request.buttons == MessageButtons::yes_no ? MessageAnswer::no : MessageAnswer::cancel;
  // Closed without a button: the answer that changes nothing.
  const MessageAnswer closed = request.buttons == MessageButtons::ok       ? MessageAnswer::ok
                               : request.buttons == MessageButtons::yes_no ? MessageAnswer::no
                                                                           : MessageAnswer::cancel;
  // The answer arrives after this function has returned, so the callback holds its own copies. A
  // YesNo box closed without a button brings no answer, and value_or turns that into "No".
  s.engine->show_message(std::move(request), [reply, closed](std::optional<MessageAnswer> answer) {
    reply(Json(answer_text(answer.value_or(closed))));
  });
}

}  // namespace

CommandSet dialog_commands() {
  CommandSet set{"dialog", {}};
  set.commands.emplace_back("open", [](ArgReader& a, Reply r, Services& s) { show_file_dialog(a, std::move(r), s, false); });
  set.commands.emplace_back("save", [](ArgReader& a, Reply r, Services& s) { show_file_dialog(a, std::move(r), s, true); });
  set.commands.emplace_back("message", [](ArgReader& a, Reply r, Services& s) { show_message(a, std::move(r), s); });
  return set;
}

// The set's name is part of the command key, as in "plugin:clipboard-manager|write_text", so
// renaming it breaks the page's calls.
CommandSet clipboard_commands() {
  CommandSet set{"clipboard-manager", {}};
  set.commands.emplace_back("write_text", [](ArgReader& a, Reply reply, Services& s) {
    auto text = a.text("text");
    if (!a) return reply(a.failure());
    if (!s.engine) return reply(Failure{"no clipboard without a window"});
    s.engine->write_clipboard(text);
    // The engine reports no result for a write, so this reply says only that the text was handed
    // over.
    reply(Json(nullptr));
  });
  set.commands.emplace_back("read_text", [](ArgReader&, Reply reply, Services& s) {
    if (!s.engine) return reply(Failure{"no clipboard without a window"});
    // Answered from the engine's callback, which keeps its own copy of the reply because the text
    // may come after this command has returned.
    s.engine->read_clipboard([reply](std::string text) { reply(Json(std::move(text))); });
  });
  return set;
}

}  // namespace quillet::framework
