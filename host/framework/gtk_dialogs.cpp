// The dialog and clipboard command sets, on GTK. Dialogs are asynchronous: the
// main loop keeps running while they are open, and the reply comes from their
// response handler.
#include <gtk/gtk.h>

#include <memory>

#include "args.h"
#include "command_sets.h"
#include "gtk_backend.h"

namespace quillet::framework {

namespace {

// "*.pdf" matching either case, since GTK patterns are case-sensitive.
std::string any_case_pattern(const std::string& ext) {
  // Each letter becomes a set of its two cases, so "pdf" gives "*.[pP][dD][fF]" and "mp3" gives
  // "*.[mM][pP]3".
  std::string p = "*.";
  for (char c : ext) {
    if (g_ascii_isalpha(c)) {
      p += '[';
      p += g_ascii_tolower(c);
      p += g_ascii_toupper(c);
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A pattern character inside a set of its own stands for itself instead of acting as a
      // wildcard.
      p += '[';
      p += c;
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

// Entries of the wrong type are skipped rather than failing the command. Without a filter array
// the chooser gets no filter.
void add_filters(GtkFileChooser* chooser, const ArgReader& a) {
  const Json* filters = a.setting("filters");
  if (!filters || !filters->is_array()) return;
  for (const Json& f : *filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    auto n = f.find("name");
    std::string name = n != f.end() && n->is_string() ? n->get<std::string>() : "";
    gtk_file_filter_set_name(filter, name.c_str());
    auto ext = f.find("extensions");
    if (ext != f.end() && ext->is_array()) {
      for (const Json& e : *ext) {
        if (!e.is_string()) continue;
        std::string x = e.get<std::string>();
        // "*" alone has to bypass any_case_pattern, which would turn it into "*.[*]" and match
        // only names ending in a literal ".*".
        gtk_file_filter_add_pattern(filter, x == "*" ? "*" : any_case_pattern(x).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}


// Lives on the heap from show_chooser until the response handler, which frees it. `services` is
// borrowed and has to outlive the open dialog.
struct ChooserCall {
  GtkFileChooserNative* dialog;
  Reply reply;
  Services* services;
  bool multiple;
  bool save;
};

// Answers null if the user cancelled, a list of paths if several were allowed, and one path
// otherwise. It frees its data, so it can handle only one response per dialog.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    Json paths = Json::array();
    for (GSList* l = files; l; l = l->next) {
      std::string path = static_cast<char*>(l->data);
      call->services->files.grant(path);  // the user picked it: reachable until exit
      paths.push_back(path);
      // The caller owns both the names and the list, so each name is freed here and the nodes
      // after the loop.
      g_free(l->data);
    }
    g_slist_free(files);
    if (call->multiple) answer = paths;
    else if (!paths.empty()) answer = paths[0];
  }
  call->reply(answer);
  // A native chooser is not a widget owned by GTK's window list: the reference from its creation
  // is ours, and this gives it up.
  g_object_unref(call->dialog);
}

// Returns as soon as the dialog is shown; the reply moves into the ChooserCall and is answered by
// on_chooser_response. Saving ignores "multiple", so it answers a single path or null.
void show_chooser(ArgReader& a, Reply reply, Services& s, bool save) {
  bool multiple = !save && a.flag_setting("multiple");
  std::string title = a.text_setting("title", save ? "Save" : "Open");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), gtk::main_window(), save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK asks about replacing an existing file before it accepts, so an accepted path may name a
  // file that already exists.
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, a);
  std::string default_path = a.text_setting("defaultPath", "");
  if (!default_path.empty()) {
    // "/home/u/a.pdf" splits into the folder "/home/u" and the name "a.pdf". A bare "a.pdf" has
    // the folder ".", which says nothing useful, so the folder is set for absolute paths only,
    // while a save dialog still gets the name.
    char* base = g_path_get_basename(default_path.c_str());
    char* dir = g_path_get_dirname(default_path.c_str());
    if (g_path_is_absolute(default_path.c_str())) gtk_file_chooser_set_current_folder(chooser, dir);
    if (save) gtk_file_chooser_set_current_name(chooser, base);
    g_free(base);
    g_free(dir);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* call = new ChooserCall{dialog, std::move(reply), &s, multiple, save};
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// `buttons` is the set actually shown, after show_message has replaced an unknown one by "Ok".
struct MessageCall {
  Reply reply;
  std::string buttons;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<MessageCall> call(static_cast<MessageCall*>(data));
  std::string answer;
  const std::string& b = call->buttons;
  switch (response) {
    case GTK_RESPONSE_OK: answer = "Ok"; break;
    case GTK_RESPONSE_YES: answer = "Yes"; break;
    case GTK_RESPONSE_NO: answer = "No"; break;
    default:  // Cancel, or the box closed without a button
      // Closing the box counts as the most cautious answer its buttons offer: "No" for YesNo,
      // "Cancel" for OkCancel and YesNoCancel, and "Ok" where there is nothing else to say.
      answer = b == "Ok" ? "Ok" : b == "YesNo" ? "No" : "Cancel";
  }
  // The box is gone before the reply runs, so whatever the reply sets off does not find it still
  // open.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  call->reply(Json(answer));
}

// Only "message" is required. The other settings have defaults, and an unknown kind is shown as
// "info".
void show_message(ArgReader& a, Reply reply) {
  std::string message = a.text("message");
  if (!a) return reply(a.failure());
  std::string title = a.text_setting("title", "");
  std::string kind = a.text_setting("kind", "info");
  std::string buttons = a.text_setting("buttons", "Ok");
  GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING : kind == "error" ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
  // The message goes in as an argument of "%s", so a percent sign in it stays plain text.
  GtkWidget* dialog = gtk_message_dialog_new(gtk::main_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (buttons == "OkCancel") {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  } else if (buttons == "YesNo") {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
  } else if (buttons == "YesNoCancel") {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes",
                           GTK_RESPONSE_YES, nullptr);
  } else {
    // The name is normalised as well as the button, because the default below and the answer for a
    // closed box both compare against it.
    buttons = "Ok";
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  }
  // Return answers the default. For a question about destroying something the
  // page makes it the answer that keeps it.
  const bool cancel_default = a.flag_setting("cancelDefault");
  GtkResponseType default_response = buttons == "YesNo" || buttons == "YesNoCancel" ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
  // With cancelDefault, YesNoCancel and OkCancel default to Cancel, while YesNo falls back to No
  // because it has no Cancel button. A lone Ok stays the default.
  if (cancel_default && buttons != "Ok") default_response = buttons == "YesNo" ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
  auto* call = new MessageCall{std::move(reply), buttons};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), call);
  gtk_widget_show_all(dialog);
}

}  // namespace

// "open" and "save" share show_chooser and differ only in its last argument. The handlers return
// while the dialog is still open, so each reply is moved along to the response handler.
CommandSet dialog_commands() {
  CommandSet set{"dialog", {}};
  set.commands.emplace_back("open", [](ArgReader& a, Reply r, Services& s) { show_chooser(a, std::move(r), s, false); });
  set.commands.emplace_back("save", [](ArgReader& a, Reply r, Services& s) { show_chooser(a, std::move(r), s, true); });
  set.commands.emplace_back("message", [](ArgReader& a, Reply r, Services&) { show_message(a, std::move(r)); });
  return set;
}

// Writing answers null at once. Reading is asynchronous and answers from the main loop.
CommandSet clipboard_commands() {
  CommandSet set{"clipboard-manager", {}};
  set.commands.emplace_back("write_text", [](ArgReader& a, Reply reply, Services&) {
    auto text = a.text("text");
    if (!a) return reply(a.failure());
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
    reply(Json(nullptr));
  });
  // GTK's callback carries a single pointer, so the reply moves to the heap and the callback frees
  // it. A clipboard without text gives null, which is answered as an empty string and not as a
  // failure.
  set.commands.emplace_back("read_text", [](ArgReader&, Reply reply, Services&) {
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<Reply> r(static_cast<Reply*>(data));
          (*r)(Json(std::string(text ? text : "")));
        },
        new Reply(std::move(reply)));
  });
  return set;
}

}  // namespace quillet::framework
