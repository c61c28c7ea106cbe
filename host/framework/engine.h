#pragma once
// The engine: the window with its web view, and what only the platform's
// toolkit can do (native dialogs, the clipboard). One small interface: its
// public methods are what the portable code calls, and a backend implements
// the protected *_impl ones. The backend of this platform is GTK 3 with
// WebKitGTK (backend/gtk_webkitgtk*); no toolkit type appears outside it.
// Everything here runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../base/result.h"

namespace quillet::framework {

class Application;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; "*" matches every file
};

struct FileDialogRequest {
  bool save = false;
  bool multiple = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string folder;  // where the dialog opens; empty leaves it to the toolkit
  std::string name;    // the file name proposed by a save dialog
  // Button labels in the interface's language, as plain text; empty leaves the
  // toolkit's own, which follows the system's language.
  std::string accept_label;
  std::string cancel_label;
};

// A question asks for a choice between its buttons; the others tell something.
enum class MessageKind { info, warning, error, question };
enum class MessageButtons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class MessageAnswer { ok, cancel, yes, no };

struct MessageRequest {
  std::string message;
  std::string title;  // empty leaves it to the toolkit
  MessageKind kind = MessageKind::info;
  MessageButtons buttons = MessageButtons::ok;
  MessageAnswer default_answer = MessageAnswer::ok;  // what Return answers
  // Button labels as plain text, as for the file dialogs.
  std::string ok_label;
  std::string cancel_label;
  std::string yes_label;
  std::string no_label;
};

class Engine {
 public:
  // The chosen paths; none when cancelled.
  using PathsChosen = std::function<void(std::vector<std::string> paths)>;
  // The pressed button; none when the box was closed without one.
  using Answered = std::function<void(std::optional<MessageAnswer> answer)>;
  using TextRead = std::function<void(std::string text)>;

  virtual ~Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Shows the window and runs its event loop until the window is destroyed.
  // The exit status.
  int run() { return run_impl(); }
  void set_title(const std::string& title) { set_title_impl(title); }
  std::string title() const { return title_impl(); }
  // Destroys the window without raising another close request.
  void destroy_window() { destroy_window_impl(); }
  // Hands an event to the page's bridge.
  void emit(const std::string& event, const Json& payload) { emit_impl(event, payload); }
  // Modal to the window; the answer comes later, from the event loop.
  void show_file_dialog(FileDialogRequest request, PathsChosen done) {
    show_file_dialog_impl(std::move(request), std::move(done));
  }
  void show_message(MessageRequest request, Answered done) { show_message_impl(std::move(request), std::move(done)); }
  void write_clipboard(const std::string& text) { write_clipboard_impl(text); }
  void read_clipboard(TextRead done) { read_clipboard_impl(std::move(done)); }

 protected:
  Engine() = default;
  virtual int run_impl() = 0;
  virtual void set_title_impl(const std::string& title) = 0;
  virtual std::string title_impl() const = 0;
  virtual void destroy_window_impl() = 0;
  virtual void emit_impl(const std::string& event, const Json& payload) = 0;
  virtual void show_file_dialog_impl(FileDialogRequest request, PathsChosen done) = 0;
  virtual void show_message_impl(MessageRequest request, Answered done) = 0;
  virtual void write_clipboard_impl(const std::string& text) = 0;
  virtual void read_clipboard_impl(TextRead done) = 0;
};

// This platform's engine for the application, or null (the reason written to
// standard error) when it cannot start, as without a display.
std::unique_ptr<Engine> make_engine(Application& app);

}  // namespace quillet::framework
