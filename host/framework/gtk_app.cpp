// The GTK 3 + WebKitGTK backend: window, web view, asset scheme, bridge.
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "../../config/app_config.h"
#include "app.h"
#include "gtk_backend.h"
#include "jsc_json.h"

namespace quillet::framework {

namespace {

using gtk::GPtr;
using gtk::is_app_uri;
using gtk::same_secret;
using gtk::kStreamPath;

// The constants come from the shared configuration. Owned strings are kept here because the code
// below joins them with other text and hands C strings to WebKit.
const std::string kOrigin(config::kOrigin);
const std::string kMessageHandler(gtk::kMessageHandler);

// Fresh per start; lets the bridge tell our page from anything else that
// might reach the message handler (other frames carry no key).
std::string make_invoke_key() {
  // The key is 32 random bytes written as 64 hex digits. getrandom() may give fewer bytes than
  // asked or be interrupted by a signal, so the loop goes on from `got` until the buffer is full.
  unsigned char raw[32];
  std::size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // There is no weaker fallback: with a guessable key the bridge could not tell the page from
      // other senders, so the start is given up.
      std::fprintf(stderr, "no randomness for the invoke key\n");
      std::abort();
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string key;
  // High half first, then low half: the byte 0xa7 gives 10 and 7, which adds "a7".
  for (unsigned char c : raw) {
    key += hex[c >> 4];
    key += hex[c & 15];
  }
  return key;
}

// Owns the window and the web view for one run and is the one `self` behind the GTK and WebKit
// callbacks. Requests for the app's scheme end in an asset or the byte channel, messages from the
// page are checked and then routed to a command, and events go back to the page as script.
// Commands reach the window through the WindowControl side, which is passed to them in
// `services_`. The callbacks hold a plain pointer to this object, so it must stay in place while
// the main loop runs.
class Backend final : public WindowControl {
 public:
  // Members are initialised in the order they are declared, not in the order of this list.
  // `services_` needs `scope_` and `events_`, and `endpoint_` needs `services_` and `key_`, so
  // those declarations must keep their order.
  Backend(Router& router, AppContext context, bool automation)
      : router_(router), assets_(std::move(context.assets)), scope_(context.temp),
        services_{scope_, events_, this}, key_(make_invoke_key()),
        endpoint_{&router_, &services_, key_, nullptr}, automation_(automation) {}

  int run();
  void set_title(const std::string& title) override {
    if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  }
  // Empty when there is no window, before run() has built it or after it was destroyed.
  std::string title() const override {
    const char* t = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
    return t ? t : "";
  }
  // May be called repeatedly: calls without a window, or made while the first is still at work, do
  // nothing. The flag is set before gtk_widget_destroy() because that call runs signal handlers
  // before it returns, and on_delete_event() reads the flag too.
  void destroy() override {
    if (!window_ || destroying_) return;
    destroying_ = true;
    gtk_widget_destroy(window_);
  }
  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

  void emit(const std::string& event, const Json& payload);

  void refuse(const char* reason, WebKitScriptMessageReply* reply);

  Router& router_;
  AssetStore assets_;
  FileScope scope_;
  EventHub events_;
  Services services_;
  std::string key_;
  // Built with a null view, since the view does not exist yet; run() fills it in before the first
  // page is loaded.
  gtk::Endpoint endpoint_;
  bool automation_;
  bool destroying_ = false;
  // Both pointers are null until run() creates the widgets, and null again once the window's
  // "destroy" signal has run.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

// Set only while Builder::run() has a live Backend on its stack, so that main_window() can find
// the window without being handed the object.
Backend* g_backend = nullptr;

// Answers one request for the app's scheme. Each path through here must finish the request exactly
// once, with an error or a response, or hand it to the byte channel.
void Backend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Backend*>(data);
  // Text that does not parse gives a null `uri`, which counts as a foreign host and is refused as
  // well.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  bool ours = uri && g_strcmp0(g_uri_get_host(uri), "localhost") == 0;
  if (uri) g_uri_unref(uri);
  if (!ours) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "unknown host");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  std::string request_path = webkit_uri_scheme_request_get_path(request);
  // rfind() with position 0 tests only the start of the path. The test comes before the asset
  // lookup, so an asset whose path began with this prefix would not be reached.
  if (request_path.rfind(std::string(kStreamPath), 0) == 0) return gtk::serve_byte_channel(request, request_path, self->endpoint_);
  auto served = serve_asset(request_path, self->assets_,
                            [](const std::string& line) { g_debug("%s", line.c_str()); });
  if (!served) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  ServedAsset asset = std::move(served).value();
  // WebKit reads the body after this function has returned, so the bytes move to a string on the
  // heap. The GBytes owns that string and deletes it when its last reference goes.
  auto* body = new std::string(std::move(asset.bytes));
  // Only `asset.bytes` was moved out, so this reference into `asset` stays good to the end of the
  // function.
  const std::string& mime = asset.mime;
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  gsize size = g_bytes_get_size(bytes);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // Drops only our reference: the stream holds its own and keeps the body alive. The size was read
  // before this point for the response's length.
  g_bytes_unref(bytes);
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", std::string(config::kContentSecurityPolicy).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // With nosniff the stylesheet check reads the header, not only the response's type.
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The reason goes to the log alone. The page gets the same text for each refusal, so it cannot
// learn which check failed. This sends the reply, so the caller must return at once and not answer
// again.
void Backend::refuse(const char* reason, WebKitScriptMessageReply* reply) {
  g_warning("bridge: refused a request (%s)", reason);
  webkit_script_message_reply_return_error_message(reply, "request refused");
}

// Takes one call from the page. The page's origin, the message's shape, the key and the main frame
// are checked in turn, and the command and its arguments are read only after all four pass. TRUE
// tells WebKit that the message is handled and that the reply comes from here, now or later.
gboolean Backend::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
  auto* self = static_cast<Backend*>(data);
  if (!is_app_uri(webkit_web_view_get_uri(self->view_))) {
    self->refuse("page not from the app origin", reply);
    return TRUE;
  }
  if (!jsc_value_is_object(value)) {
    self->refuse("malformed message", reply);
    return TRUE;
  }
  GPtr<JSCValue> key(jsc_value_object_get_property(value, "key"));
  // A missing property comes back as undefined, not as null. The type is tested first because
  // jsc_value_to_string() would turn undefined or a number into text; anything but a string leaves
  // `key_text` null and fails the check.
  char* key_text = jsc_value_is_string(key.get()) ? jsc_value_to_string(key.get()) : nullptr;
  bool key_ok = key_text && same_secret(key_text, self->key_);
  g_free(key_text);
  if (!key_ok) {
    self->refuse("missing or wrong invoke key", reply);
    return TRUE;
  }
  GPtr<JSCValue> top(jsc_value_object_get_property(value, "top"));
  // Judged by JavaScript truth, so a message without "top" is undefined, counts as false and is
  // refused.
  if (!jsc_value_to_boolean(top.get())) {
    self->refuse("not the main frame", reply);
    return TRUE;
  }
  GPtr<JSCValue> cmd_value(jsc_value_object_get_property(value, "cmd"));
  // Converted without a type test: a message with no "cmd" asks the router for a command named
  // "undefined".
  char* cmd_text = jsc_value_to_string(cmd_value.get());
  std::string cmd = cmd_text ? cmd_text : "";
  g_free(cmd_text);
  GPtr<JSCValue> args_value(jsc_value_object_get_property(value, "args"));
  Json args = json_from_jsc(args_value.get());

  // The command may answer after this handler has returned, so the context and the reply each get
  // a reference of their own. The lambda gives both back, so it has to run exactly once for each
  // message.
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  Reply answer([context, reply](CommandResult result) {
    Json envelope = Json::object();
    // A command's failure travels as a normal reply, {"error": ...}, and a success as {"ok": ...}.
    // Only refuse() uses WebKit's own error reply, so the page can tell a refused call from a
    // command that failed.
    if (result) envelope["ok"] = std::move(result).value();
    else envelope["error"] = result.error();
    JSCValue* js = jsc_from_json(context, envelope);
    webkit_script_message_reply_return_value(reply, js);
    g_object_unref(js);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  // The window label is taken from the configuration and not from the message, so the page cannot
  // speak for another window.
  self->router_.route(cmd, std::move(args), std::string(config::kMainWindow.label), true, std::move(answer),
                      self->services_);
  return TRUE;
}

// The page stays the app: no navigation away from its origin (a dropped file
// would otherwise replace it), no new windows, and the app only in the main
// frame (a second copy in a frame would share its storage and reach its bridge).
gboolean Backend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    // This is asked at the response step, where WebKit can say whether the load is the main
    // frame's own page. An app address in a subframe passes the navigation test below and is
    // stopped here.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        is_app_uri(webkit_uri_request_get_uri(request))) {
      g_warning("frame refused: the app shows only in its main frame");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // about:blank is let through beside the app's own pages. Any other address is dropped and the
    // current page stays.
    if (!is_app_uri(uri) && g_strcmp0(uri, "about:blank") != 0) {
      g_warning("navigation refused: not the app origin");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // FALSE leaves the decision to WebKit's default handling, which lets the load go on.
  return FALSE;
}

// TRUE keeps the window open and FALSE lets GTK destroy it. When destroy() is already at work the
// page has had its say, so it is not asked again.
gboolean Backend::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<Backend*>(data);
  if (self->destroying_) return FALSE;
  if (!self->events_.has_listeners(kCloseRequestedEvent)) return FALSE;  // nobody asks: close
  self->emit(kCloseRequestedEvent, nullptr);
  return TRUE;  // the page decides, and destroys the window when it agrees
}

// Commit is the moment the new page replaces the old one. Clearing at the start of a load would
// strip a page that stays when the load fails, and clearing at the end would wipe listeners the
// new page's scripts had already added.
void Backend::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new page brings no listeners or requests of the old one.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<Backend*>(data);
  self->events_.clear();
  self->router_.page_gone();
}

// A page whose process died answers nothing: its listeners go with it, so the
// close button closes the window again.
void Backend::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  g_warning("the web view's process ended");
  auto* self = static_cast<Backend*>(data);
  self->events_.clear();
  self->router_.page_gone();
}

// Runs a call in the page without waiting for a result. dump() writes the name and payload as JSON
// literals, so quotes inside them cannot end the string early; a null payload becomes `null`. The
// `&&` makes it a no-op in a page where the bridge object is not there.
void Backend::emit(const std::string& event, const Json& payload) {
  std::string script = "window.__QUILLET_IPC__ && window.__QUILLET_IPC__.emit(" + Json(event).dump() + ", " +
                       payload.dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Hands the automation session the view the app already shows, so tests drive the real window and
// not a second one.
WebKitWebView* Backend::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Backend*>(data)->view_;
}

// The session exists only from this signal on, so its details and its "create-web-view" handler
// are set here and not in run(). The session keeps its own reference to `info`.
void Backend::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
  webkit_application_info_set_version(info, 0, 3, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// Builds everything from the inside out and then blocks in the main loop until the window is
// destroyed. The scheme, the message handler and the bridge script have to be in place before the
// view loads its first page.
int Backend::run() {
  std::string data_dir = std::string(g_get_user_data_dir()) + "/quillet";
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/quillet";
  GPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));

  std::string scheme(config::kScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  // Secure makes WebKit treat the pages like https ones, for features limited to secure contexts;
  // CORS-enabled allows cross-origin requests to the scheme under the CORS rules.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  auto languages = preferred_languages(g_get_language_names());
  if (!languages.empty()) {
    std::vector<const char*> list;
    // The list borrows the text of `languages`, hence the loop by reference, and must end in a
    // null pointer. With no preference found, WebKit keeps its own default.
    for (auto& l : languages) list.push_back(l.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), list.data());
  }

  if (automation_) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  GPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kMessageHandler.c_str(),
                                                                         nullptr);
  // The part after "::" selects the handler by name and must be the name registered above, or no
  // message arrives.
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + kMessageHandler).c_str(),
                   G_CALLBACK(on_message), this);
  // The script carries the key, so it is limited to pages of the app's origin and to the top
  // frame. Injecting it at document start puts the bridge in place before the page's own scripts
  // run.
  std::string allow = kOrigin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      gtk::bridge_script(key_, automation_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);

  // These properties can be set only while the view is being constructed, which is why the context
  // and the content manager are made first.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                       content.get(), "is-controlled-by-automation", automation_, nullptr));
  endpoint_.view = view_;
  // Software rendering: the editor paints as fast, and the web processes use half the memory.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // WebDriver ends a session by closing the view: close the window cleanly, so
  // the website data is flushed.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     static_cast<Backend*>(self)->destroy();
                   }),
                   this);

  const auto& cfg = config::kMainWindow;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, std::string(cfg.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window_), std::string(cfg.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), cfg.width, cfg.height);
  // The container takes over the view's floating reference, so the view lives and dies with the
  // window and `view_` is only a borrowed pointer.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  // Runs however the window goes, by the close button or by destroy(). Clearing the pointers makes
  // later title and window calls harmless no-ops, and ending the main loop lets run() return.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* b = static_cast<Backend*>(self);
                     b->window_ = nullptr;
                     b->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  // Loaded only after the signals are connected, so the policy and load handlers see the very
  // first page too.
  webkit_web_view_load_uri(view_, (kOrigin + "/" + std::string(cfg.url)).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

}  // namespace

namespace gtk {
// Null outside a run and once the window is destroyed, so callers must be ready for that.
GtkWindow* main_window() { return g_backend ? g_backend->window() : nullptr; }
}  // namespace gtk

Builder& Builder::plugin(const CommandSet& set) {
  router_.add(set);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  router_.set_handler(std::move(handler));
  return *this;
}

// Only stored here and read when run() builds the Backend, so it has to be set before run().
Builder& Builder::automation(bool allowed) {
  automation_ = allowed;
  return *this;
}

int Builder::run(AppContext context) {
  // Unlike gtk_init(), this returns when no display can be opened, so the failure can be reported
  // and turned into exit status 1.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }
  router_.add(path_commands());
  router_.add(event_commands());
  router_.add(window_commands());
  // The Backend keeps a reference to this Builder's router, so the Builder must outlive the run.
  Backend backend(router_, std::move(context), automation_);
  // Set before the loop starts, so that code running inside it can find the window, and cleared
  // before `backend` goes out of scope, so that no dangling pointer is left.
  g_backend = &backend;
  int status = backend.run();
  g_backend = nullptr;
  return status;
}

}  // namespace quillet::framework
