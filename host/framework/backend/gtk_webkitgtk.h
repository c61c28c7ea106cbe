#pragma once
// The GTK 3 + WebKitGTK engine. Private to host/framework/backend: GTK and
// WebKit types appear nowhere else.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "base/glib_owned.h"
#include "framework/application.h"
#include "framework/engine.h"

namespace quillet {
// WebKit's boxed types, released their own way.
template <>
struct GLibFree<WebKitUserScript> {
  void operator()(WebKitUserScript* p) const { webkit_user_script_unref(p); }
};
template <>
struct GLibFree<WebKitScriptMessageReply> {
  void operator()(WebKitScriptMessageReply* p) const { webkit_script_message_reply_unref(p); }
};
template <>
struct GLibFree<WebKitApplicationInfo> {
  void operator()(WebKitApplicationInfo* p) const { webkit_application_info_unref(p); }
};
template <>
struct GLibFree<SoupMessageHeaders> {
  void operator()(SoupMessageHeaders* p) const { soup_message_headers_unref(p); }
};
}  // namespace quillet

namespace quillet::framework::gtk {

inline constexpr std::string_view kMessageHandler = "quillet";

// The byte channel: POST <origin>/__quillet_ipc/<command>.
inline constexpr std::string_view kStreamPath = "/__quillet_ipc/";
inline constexpr std::string_view kKeyHeader = "Quillet-Invoke-Key";
inline constexpr std::string_view kArgsHeader = "Quillet-Args";
inline constexpr std::string_view kBodyArgHeader = "Quillet-Body-Arg";
inline constexpr std::string_view kAnswerHeader = "Quillet-Answer";

// The script injected into the app's main frame: the bridge object holding the
// invoke key.
std::string bridge_script(const Application& app);

// Tries whether WebKit's sandbox can run on this machine: started when made,
// answered by failure().
class SandboxProbe {
 public:
  SandboxProbe();
  // Empty when the sandbox can run, else why not. Waits for the trial.
  std::string failure();

 private:
  GOwned<GSubprocess> trial_;
  std::string failure_;
};

class WebKitGtkEngine final : public Engine {
 public:
  WebKitGtkEngine(Application& app, SandboxProbe sandbox) : app_(app), sandbox_(std::move(sandbox)) {}

  Application& app() const { return app_; }
  WebKitWebView* view() const { return view_; }
  // Logs why a page request was refused (never the key).
  static void log_refusal(const char* reason);

 protected:
  int run_impl() override;
  void set_title_impl(const std::string& title) override;
  std::string title_impl() const override;
  void destroy_window_impl() override;
  void emit_impl(const std::string& event, const Json& payload) override;
  void show_file_dialog_impl(FileDialogRequest request, PathsChosen done) override;
  void show_message_impl(MessageRequest request, Answered done) override;
  void write_clipboard_impl(const std::string& text) override;
  void read_clipboard_impl(TextRead done) override;

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

  void serve_asset(WebKitURISchemeRequest* request, const std::string& path);

  Application& app_;
  SandboxProbe sandbox_;
  bool destroying_ = false;
  GtkWidget* window_ = nullptr;  // owned by GTK as a toplevel until destroyed
  WebKitWebView* view_ = nullptr;
};

// Answers a POST to the byte channel.
void serve_byte_channel(WebKitURISchemeRequest* request, const std::string& path, WebKitGtkEngine& engine);

}  // namespace quillet::framework::gtk
