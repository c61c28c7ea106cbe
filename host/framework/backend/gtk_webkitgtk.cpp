// The GTK 3 + WebKitGTK engine: the window, the web view, the app's URL scheme
// and the bridge's message channel. What the app is comes from the Application.
#include "gtk_webkitgtk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "framework/command_sets.h"
#include "jsc_json.h"

namespace quillet::framework::gtk {

namespace {

GOwned<GError> scheme_error(GIOErrorEnum code, const std::string& text) {
  return GOwned<GError>(g_error_new_literal(G_IO_ERROR, code, text.c_str()));
}

// A reply to the page through WebKit's reply channel, kept until answered.
struct PendingReply {
  GOwned<JSCContext> context;
  GOwned<WebKitScriptMessageReply> reply;
};

std::string text_property(JSCValue* object, const char* name) {
  GOwned<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!jsc_value_is_string(value.get())) return {};
  GOwned<char> text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

// Shift+Tab arrives as ISO_Left_Tab, which the web view hands the page as the
// key "Unidentified": the page's own Shift+Tab moves never ran. As Tab with
// Shift held, it is the key the page knows.
gboolean on_key_event(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->keyval == GDK_KEY_ISO_Left_Tab) event->keyval = GDK_KEY_Tab;
  return FALSE;
}

// "webview" beside the executable; empty when the executable is not found.
std::string web_process_module_dir() {
  GOwned<char> exe(g_file_read_link("/proc/self/exe", nullptr));
  if (!exe) return {};
  GOwned<char> dir(g_path_get_dirname(exe.get()));
  GOwned<char> modules(g_build_filename(dir.get(), "webview", nullptr));
  return modules.get();
}

}  // namespace

void WebKitGtkEngine::log_refusal(const char* reason) { g_warning("bridge: refused a request (%s)", reason); }

void WebKitGtkEngine::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebKitGtkEngine*>(data);
  GOwned<GUri> uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr));
  if (!uri || g_strcmp0(g_uri_get_host(uri.get()), self->app_.settings().host.c_str()) != 0) {
    webkit_uri_scheme_request_finish_error(request, scheme_error(G_IO_ERROR_PERMISSION_DENIED, "unknown host").get());
    return;
  }
  const std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind(std::string(kStreamPath), 0) == 0) return serve_byte_channel(request, path, *self);
  self->serve_asset(request, path);
}

void WebKitGtkEngine::serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
  auto served = app_.serve(path);
  if (!served) {
    webkit_uri_scheme_request_finish_error(request, scheme_error(G_IO_ERROR_NOT_FOUND, served.error()).get());
    return;
  }
  ServedAsset asset = std::move(served).value();
  const auto headers_to_send = app_.asset_headers(asset);
  GOwned<GBytes> bytes = bytes_owning(std::move(asset.bytes));
  const gsize size = g_bytes_get_size(bytes.get());
  GOwned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GOwned<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  GOwned<SoupMessageHeaders> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : headers_to_send)
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes ownership
  webkit_uri_scheme_response_set_content_type(response.get(), asset.mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean WebKitGtkEngine::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                     gpointer data) {
  auto* self = static_cast<WebKitGtkEngine*>(data);
  const auto refuse = [reply](const char* reason) {
    log_refusal(reason);
    webkit_script_message_reply_return_error_message(reply, "request refused");
    return TRUE;
  };
  const char* page = webkit_web_view_get_uri(self->view_);
  if (!page || !self->app_.is_app_uri(page)) return refuse("page not from the app origin");
  if (!jsc_value_is_object(value)) return refuse("malformed message");
  if (!self->app_.key_matches(text_property(value, "key"))) return refuse("missing or wrong invoke key");
  GOwned<JSCValue> top(jsc_value_object_get_property(value, "top"));
  if (!jsc_value_to_boolean(top.get())) return refuse("not the main frame");

  std::string cmd = text_property(value, "cmd");
  GOwned<JSCValue> args_value(jsc_value_object_get_property(value, "args"));
  Json args = json_from_jsc(args_value.get());

  webkit_script_message_reply_ref(reply);
  auto pending = std::make_shared<PendingReply>(
      PendingReply{take_ref(jsc_value_get_context(value)), GOwned<WebKitScriptMessageReply>(reply)});
  Reply answer([pending](CommandResult result) {
    Json envelope = Json::object();
    if (result) envelope["ok"] = std::move(result).value();
    else envelope["error"] = result.error();
    auto js = jsc_from_json(pending->context.get(), envelope);
    webkit_script_message_reply_return_value(pending->reply.get(), js.get());
  });
  self->app_.handle(cmd, std::move(args), std::move(answer));
  return TRUE;
}

// The page stays the app: no navigation away from its origin (a dropped file
// would otherwise replace it), no new windows, and the app only in the main
// frame (a second copy in a frame would share its storage and reach its bridge).
gboolean WebKitGtkEngine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitGtkEngine*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) && uri &&
        self->app_.is_app_uri(uri)) {
      g_warning("frame refused: the app shows only in its main frame");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if ((!uri || !self->app_.is_app_uri(uri)) && g_strcmp0(uri, "about:blank") != 0) {
      g_warning("navigation refused: not the app origin");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean WebKitGtkEngine::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<WebKitGtkEngine*>(data);
  if (self->destroying_) return FALSE;
  // TRUE: the page decides, and destroys the window when it agrees.
  return self->app_.close_requested() ? TRUE : FALSE;
}

void WebKitGtkEngine::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new page brings no listeners or requests of the old one.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebKitGtkEngine*>(data)->app_.page_gone();
}

// A page whose process died answers nothing: its listeners go with it, so the
// close button closes the window again.
void WebKitGtkEngine::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  g_warning("the web view's process ended");
  static_cast<WebKitGtkEngine*>(data)->app_.page_gone();
}

namespace {

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
  g_warning("printing failed: %s", error ? error->message : "unknown error");
}

// Holds the operation until its job has been handed over: WebKit lets go of
// it as soon as the page's print call returns.
void on_print_finished(WebKitPrintOperation* operation, gpointer) {
  g_signal_handlers_disconnect_by_func(operation, reinterpret_cast<gpointer>(on_print_finished), nullptr);
  g_object_unref(operation);
}

}  // namespace

// The page's print call: the native print dialog, modal to the window. The
// dialog runs its own loop, so the window still redraws and commands are
// still answered while it is open. Cancelling is no failure: the page's print
// call simply returns; a job that fails later is logged.
gboolean WebKitGtkEngine::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<WebKitGtkEngine*>(data);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), nullptr);
  g_object_ref(operation);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), nullptr);
  const auto response = webkit_print_operation_run_dialog(operation, self->window_ ? GTK_WINDOW(self->window_) : nullptr);
  // A cancelled dialog starts no job, so nothing will finish.
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL &&
      g_signal_handlers_disconnect_by_func(operation, reinterpret_cast<gpointer>(on_print_finished), nullptr) > 0) {
    g_object_unref(operation);
  }
  return TRUE;
}

WebKitWebView* WebKitGtkEngine::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebKitGtkEngine*>(data)->view_;
}

void WebKitGtkEngine::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& settings = static_cast<WebKitGtkEngine*>(data)->app_.settings();
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(settings.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  GOwned<WebKitApplicationInfo> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), settings.product_name.c_str());
  webkit_application_info_set_version(info.get(), static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

int WebKitGtkEngine::run_impl() {
  const AppSettings& settings = app_.settings();
  GOwned<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", app_.data_dir().c_str(), "base-cache-directory", app_.cache_dir().c_str(), nullptr));
  GOwned<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));

  webkit_web_context_register_uri_scheme(context.get(), settings.scheme.c_str(), on_scheme_request, this, nullptr);
  // One page that never navigates away: nothing to keep for going back, and
  // its own assets come from memory anyway.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The web view's process parses what the user imports (PDFs, images): it
  // runs sandboxed wherever the machine can.
  std::string no_sandbox = sandbox_.failure();
  // The sandbox mounts the web view's data folder into its process, which
  // then cannot start without it; the page tells the user of the folder.
  if (no_sandbox.empty() && !app_.data_dir_failure().empty())
    no_sandbox = "its data folder is missing (" + app_.data_dir_failure() + ")";
  if (no_sandbox.empty()) webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  else g_warning("the web view runs without its sandbox: %s", no_sandbox.c_str());
  // The app's module for the web view's process (gtk_webkitgtk_web_process.cpp),
  // beside the executable; it serves the app's own origin only.
  if (const std::string dir = web_process_module_dir(); !dir.empty()) {
    if (no_sandbox.empty()) webkit_web_context_add_path_to_sandbox(context.get(), dir.c_str(), TRUE);
    webkit_web_context_set_web_extensions_directory(context.get(), dir.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context.get(), g_variant_new_string(settings.origin().c_str()));
  }
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, settings.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings.scheme.c_str());

  const auto languages = preferred_languages(g_get_language_names());
  if (!languages.empty()) {
    std::vector<const char*> list;
    for (const auto& l : languages) list.push_back(l.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context.get(), list.data());
  }

  if (app_.automation()) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  GOwned<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string handler(kMessageHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), handler.c_str(), nullptr);
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(on_message), this);
  const std::string allow = settings.origin() + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  GOwned<WebKitUserScript> script(webkit_user_script_new(bridge_script(app_).c_str(),
                                                         WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                                         nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());

  // Floating: the window takes it when the view is added.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                       content.get(), "is-controlled-by-automation", app_.automation(), nullptr));
  // Software rendering: the editor paints as fast, and the web processes use half the memory.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key_event), nullptr);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key_event), nullptr);
  // WebDriver ends a session by closing the view: close the window cleanly, so
  // the website data is flushed.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     static_cast<WebKitGtkEngine*>(self)->destroy_window();
                   }),
                   this);

  const WindowSettings& window = settings.window;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, window.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window_), window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), window.width, window.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* engine = static_cast<WebKitGtkEngine*>(self);
                     engine->window_ = nullptr;
                     engine->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  webkit_web_view_load_uri(view_, (settings.origin() + "/" + window.url).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

void WebKitGtkEngine::set_title_impl(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

std::string WebKitGtkEngine::title_impl() const {
  const char* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

void WebKitGtkEngine::destroy_window_impl() {
  if (!window_ || destroying_) return;
  destroying_ = true;
  gtk_widget_destroy(window_);
}

void WebKitGtkEngine::emit_impl(const std::string& event, const Json& payload) {
  if (!view_) return;
  const std::string script = "window.__QUILLET_IPC__ && window.__QUILLET_IPC__.emit(" + Json(event).dump() + ", " +
                             payload.dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quillet::framework::gtk

namespace quillet::framework {

std::unique_ptr<Engine> make_engine(Application& app) {
  gtk::SandboxProbe sandbox;  // tried while GTK starts
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return nullptr;
  }
  return std::make_unique<gtk::WebKitGtkEngine>(app, std::move(sandbox));
}

}  // namespace quillet::framework
