// Native dialogs and the clipboard on GTK. The requests come parsed; here they
// are only shown, and the answer is handed back from the response handler.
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
  GOwned<GtkFileChooserNative> dialog;
  Engine::PathsChosen done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GOwned<GSList> files(gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog)));
    for (GSList* l = files.get(); l; l = l->next) paths.emplace_back(GOwned<char>(static_cast<char*>(l->data)).get());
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
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
  if (request.save && !request.name.empty()) gtk_file_chooser_set_current_name(chooser, request.name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(dialog.get());
  auto* call = new ChooserCall{std::move(dialog), std::move(done)};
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
