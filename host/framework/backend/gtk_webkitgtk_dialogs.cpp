// Native dialogs and the clipboard on GTK. The requests come parsed; here they
// are only shown, and the answer is handed back from the response handler.
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "gtk_webkitgtk.h"

namespace quillet::framework::gtk {

namespace {

// "*.pdf" matching either case, since GTK patterns are case-sensitive.
std::string any_case_pattern(const std::string& ext) {
  std::string p = "*.";
  for (char c : ext) {
    if (g_ascii_isalpha(c)) {
      p += '[';
      p += g_ascii_tolower(c);
      p += g_ascii_toupper(c);
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      p += '[';
      p += c;
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

// A button's label: the page's text, shown as written (its first letter the
// mnemonic), or else GTK's own label in the system's language.
std::string button_label(const std::string& given, const char* gtk_label) {
  if (given.empty()) return g_dgettext("gtk30", gtk_label);
  std::string label = "_";
  for (char c : given) {
    if (c == '_') label += '_';  // a literal underscore
    label += c;
  }
  return label;
}

struct ChooserCall {
  Engine* engine;
  GOwned<GtkFileChooserNative> dialog;
  FileDialogRequest request;
  // Each filter of one format with its extension, to complete a typed name.
  std::vector<std::pair<GtkFileFilter*, std::string>> extensions;
  Engine::PathsChosen done;
};

// The saved path with the chosen format's extension when the typed name has
// none ("worksheet", not "notes.txt" or ".hidden").
std::string with_extension(const std::string& path, const std::string& extension) {
  GOwned<char> name(g_path_get_basename(path.c_str()));
  const char* dot = std::strrchr(name.get(), '.');
  if (extension.empty() || (dot && dot != name.get())) return path;
  return path + "." + extension;
}

struct ReplaceQuestion {
  std::unique_ptr<ChooserCall> call;
  std::string path;   // the name completed with its extension
  std::string typed;  // as the user typed it
};

void on_replace_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ReplaceQuestion> question(static_cast<ReplaceQuestion*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  ChooserCall& call = *question->call;
  if (response == GTK_RESPONSE_ACCEPT) return call.done({question->path});
  // Not replaced: back to the chooser, with the name as typed.
  GOwned<char> folder(g_path_get_dirname(question->typed.c_str()));
  GOwned<char> typed_name(g_path_get_basename(question->typed.c_str()));
  FileDialogRequest again = call.request;
  again.folder = folder.get();
  again.name = typed_name.get();
  call.engine->show_file_dialog(std::move(again), std::move(call.done));
}

// The user typed a name without its extension and the completed name is
// taken: asked as the chooser asks about the name it was given.
void confirm_replace(std::unique_ptr<ChooserCall> call, std::string path, std::string typed) {
  GOwned<char> name(g_path_get_basename(path.c_str()));
  GOwned<char> folder(g_path_get_dirname(path.c_str()));
  GOwned<char> folder_name(g_path_get_basename(folder.get()));
  GtkWidget* question = gtk_message_dialog_new(
      gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(call->dialog.get())),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
      GTK_BUTTONS_NONE, g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
      name.get());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(question),
      g_dgettext("gtk30", "The file already exists in “%s”.  Replacing it will overwrite its contents."),
      folder_name.get());
  // Named by the file it asks about, as a screen reader should read it.
  gtk_window_set_title(GTK_WINDOW(question), name.get());
  atk_object_set_name(gtk_widget_get_accessible(question), name.get());
  // Worded as the chooser's own question, in the toolkit's language.
  gtk_dialog_add_button(GTK_DIALOG(question), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(question), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
  auto* pending = new ReplaceQuestion{std::move(call), std::move(path), std::move(typed)};
  g_signal_connect(question, "response", G_CALLBACK(on_replace_response), pending);
  gtk_widget_show_all(question);
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GOwned<GSList> files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
    for (GSList* l = files.get(); l; l = l->next) paths.emplace_back(GOwned<char>(static_cast<char*>(l->data)).get());
  }
  if (call->request.save && paths.size() == 1) {
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    for (const auto& [filter, extension] : call->extensions) {
      if (filter != chosen) continue;
      std::string completed = with_extension(paths.front(), extension);
      if (completed == paths.front()) break;
      // The chooser asked before replacing the typed name only.
      if (struct stat st {}; ::lstat(completed.c_str(), &st) == 0)
        return confirm_replace(std::move(call), std::move(completed), std::move(paths.front()));
      paths.front() = std::move(completed);
      break;
    }
  }
  call->done(std::move(paths));
}

GtkResponseType response_of(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::ok: return GTK_RESPONSE_OK;
    case MessageAnswer::yes: return GTK_RESPONSE_YES;
    case MessageAnswer::no: return GTK_RESPONSE_NO;
    case MessageAnswer::cancel: break;
  }
  return GTK_RESPONSE_CANCEL;
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Engine::Answered> done(static_cast<Engine::Answered*>(data));
  std::optional<MessageAnswer> answer;
  switch (response) {
    case GTK_RESPONSE_OK: answer = MessageAnswer::ok; break;
    case GTK_RESPONSE_YES: answer = MessageAnswer::yes; break;
    case GTK_RESPONSE_NO: answer = MessageAnswer::no; break;
    case GTK_RESPONSE_CANCEL: answer = MessageAnswer::cancel; break;
    default: break;  // closed without a button
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*done)(answer);
}

}  // namespace

void WebKitGtkEngine::show_file_dialog_impl(FileDialogRequest request, PathsChosen done) {
  const std::string accept = button_label(request.accept_label, request.save ? "_Save" : "_Open");
  const std::string cancel = button_label(request.cancel_label, "_Cancel");
  GOwned<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      request.title.c_str(), window_ ? GTK_WINDOW(window_) : nullptr,
      request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, accept.c_str(), cancel.c_str()));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (request.save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  std::vector<std::pair<GtkFileFilter*, std::string>> extensions;
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : any_case_pattern(ext).c_str());
    if (f.extensions.size() == 1 && f.extensions.front() != "*" && !f.extensions.front().empty())
      extensions.emplace_back(filter, f.extensions.front());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
  if (request.save && !request.name.empty()) gtk_file_chooser_set_current_name(chooser, request.name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(dialog.get());
  auto* call = new ChooserCall{this, std::move(dialog), request, std::move(extensions), std::move(done)};
  g_signal_connect(shown, "response", G_CALLBACK(on_chooser_response), call);
  gtk_native_dialog_show(shown);
}

void WebKitGtkEngine::show_message_impl(MessageRequest request, Answered done) {
  const GtkMessageType type = request.kind == MessageKind::warning    ? GTK_MESSAGE_WARNING
                              : request.kind == MessageKind::error    ? GTK_MESSAGE_ERROR
                              : request.kind == MessageKind::question ? GTK_MESSAGE_QUESTION
                                                                      : GTK_MESSAGE_INFO;
  GtkWidget* dialog = gtk_message_dialog_new(window_ ? GTK_WINDOW(window_) : nullptr,
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
  if (!request.title.empty()) {
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    // GTK names the box by its kind ("Information"); a screen reader should
    // read its title.
    atk_object_set_name(gtk_widget_get_accessible(dialog), request.title.c_str());
  }
  const auto add = [dialog](const std::string& given, const char* gtk_label, GtkResponseType response) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), button_label(given, gtk_label).c_str(), response);
  };
  const bool cancel = request.buttons == MessageButtons::ok_cancel || request.buttons == MessageButtons::yes_no_cancel;
  if (cancel) add(request.cancel_label, "_Cancel", GTK_RESPONSE_CANCEL);
  if (request.buttons == MessageButtons::ok || request.buttons == MessageButtons::ok_cancel) {
    add(request.ok_label, "_OK", GTK_RESPONSE_OK);
  } else {
    add(request.no_label, "_No", GTK_RESPONSE_NO);
    add(request.yes_label, "_Yes", GTK_RESPONSE_YES);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), response_of(request.default_answer));
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new Answered(std::move(done)));
  gtk_widget_show_all(dialog);
}

void WebKitGtkEngine::write_clipboard_impl(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

void WebKitGtkEngine::read_clipboard_impl(TextRead done) {
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<TextRead> read(static_cast<TextRead*>(data));
        (*read)(text ? text : "");
      },
      new TextRead(std::move(done)));
}

}  // namespace quillet::framework::gtk
