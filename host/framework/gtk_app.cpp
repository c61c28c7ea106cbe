// The GTK 3 + WebKitGTK backend: window, web view, asset scheme, bridge.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/random.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../../config/app_config.h"
#include "app.h"
#include "gtk_backend.h"
#include "jsc_json.h"
#include "wire.h"

namespace quillet::framework {

namespace {

template <typename T>
struct GObjectUnref {
  void operator()(T* p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref<T>>;

const std::string kOrigin(config::kOrigin);
const std::string kMessageHandler = "quillet";

// The byte channel: POST <origin>/__quillet_ipc/<command>.
constexpr std::string_view kStreamPath = "/__quillet_ipc/";
constexpr std::string_view kKeyHeader = "Quillet-Invoke-Key";
constexpr std::string_view kArgsHeader = "Quillet-Args";
constexpr std::string_view kBodyArgHeader = "Quillet-Body-Arg";
constexpr std::string_view kAnswerHeader = "Quillet-Answer";

// Fresh per start; lets the bridge tell our page from anything else that
// might reach the message handler (other frames carry no key).
std::string make_invoke_key() {
  unsigned char raw[32];
  std::size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n <= 0) {
      std::fprintf(stderr, "no randomness for the invoke key\n");
      std::abort();
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string key;
  for (unsigned char c : raw) {
    key += hex[c >> 4];
    key += hex[c & 15];
  }
  return key;
}

bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool is_app_uri(const char* uri) {
  if (!uri) return false;
  std::string u = uri;
  return u == kOrigin || u.rfind(kOrigin + "/", 0) == 0;
}

std::string bridge_script(const std::string& key, bool automation) {
  return R"JS((() => {
  if (window.top !== window || location.origin !== ")JS" + kOrigin + R"JS(") return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         kMessageHandler + R"JS(;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const key = ")JS" + key + R"JS(";
  const B = ")JS" + std::string(kBytesMarker) + R"JS(";
  const toB64 = (u8) => {
    if (u8.toBase64) return u8.toBase64();
    let s = "";
    for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
    return btoa(s);
  };
  const fromB64 = (s) => {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(s);
    const bin = atob(s);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  };
  const encode = (v) => {
    if (v instanceof ArrayBuffer) return { [B]: toB64(new Uint8Array(v)) };
    if (ArrayBuffer.isView(v)) return { [B]: toB64(new Uint8Array(v.buffer, v.byteOffset, v.byteLength)) };
    if (Array.isArray(v)) return v.map(encode);
    if (v && typeof v === "object") {
      const o = {};
      for (const k of Object.keys(v)) o[k] = encode(v[k]);
      return o;
    }
    return v;
  };
  const decode = (v) => {
    if (Array.isArray(v)) return v.map(decode);
    if (v && typeof v === "object") {
      const keys = Object.keys(v);
      if (keys.length === 1 && keys[0] === B && typeof v[B] === "string") return fromB64(v[B]);
      for (const k of keys) v[k] = decode(v[k]);
    }
    return v;
  };
  const nativeFetch = window.fetch.bind(window);
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  let sink = null;
  const ipc = Object.freeze({
    // The byte channel: a byte-array argument travels as the raw request body and
    // a byte answer comes back as the raw response body (large files).
    async send(message) {
      const args = message.args ?? {};
      const rest = {};
      let body = null;
      let bodyArg = null;
      for (const k of Object.keys(args)) {
        if (bodyArg === null && isBytes(args[k])) { body = args[k]; bodyArg = k; } else rest[k] = args[k];
      }
      const headers = { ")JS" + std::string(kKeyHeader) + R"JS(": key,
                        ")JS" + std::string(kArgsHeader) + R"JS(": encodeURIComponent(JSON.stringify(encode(rest))) };
      if (bodyArg !== null) headers[")JS" + std::string(kBodyArgHeader) + R"JS("] = bodyArg;
      const res = await nativeFetch(")JS" + std::string(kStreamPath) + R"JS(" + encodeURIComponent(String(message.cmd)),
                                    { method: "POST", headers, body });
      if (res.headers.get(")JS" + std::string(kAnswerHeader) + R"JS(") === "bytes") return { ok: new Uint8Array(await res.arrayBuffer()) };
      return decode(await res.json());
    },
    post(message) {
      return post({ cmd: String(message.cmd), args: encode(message.args ?? {}), key, top: window.top === window })
        .then(decode);
    },
    setEventSink(fn) { sink = fn; },
    emit(event, payload) { if (sink) sink(event, payload); },
    automation: )JS" + (automation ? "true" : "false") + R"JS(,
  });
  Object.defineProperty(window, "__QUILLET_IPC__", { value: ipc, writable: false, configurable: false });
})();)JS";
}

class Backend final : public WindowControl {
 public:
  Backend(Router& router, AppContext context, bool automation)
      : router_(router), assets_(std::move(context.assets)), scope_(context.temp),
        services_{scope_, events_, this}, key_(make_invoke_key()), automation_(automation) {}

  int run();
  void set_title(const std::string& title) override {
    if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  }
  std::string title() const override {
    const char* t = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
    return t ? t : "";
  }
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
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);

  void emit(const std::string& event, const Json& payload);
  void serve_stream_request(WebKitURISchemeRequest* request, const std::string& path);
  void refuse(const char* reason, WebKitScriptMessageReply* reply);

  Router& router_;
  AssetStore assets_;
  FileScope scope_;
  EventHub events_;
  Services services_;
  std::string key_;
  bool automation_;
  bool destroying_ = false;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

Backend* g_backend = nullptr;

void Backend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<Backend*>(data);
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
  if (request_path.rfind(std::string(kStreamPath), 0) == 0) return self->serve_stream_request(request, request_path);
  auto served = serve_asset(request_path, self->assets_,
                            [](const std::string& line) { g_debug("%s", line.c_str()); });
  if (!served) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  ServedAsset asset = std::move(served).value();
  auto* body = new std::string(std::move(asset.bytes));
  const std::string& mime = asset.mime;
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  gsize size = g_bytes_get_size(bytes);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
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

namespace {

void finish_stream(WebKitURISchemeRequest* request, int status, CommandResult result) {
  GBytes* data;
  const char* type;
  bool bytes = result.ok() && result.value().is_binary();
  if (bytes) {
    // Hand the bytes to the response without copying them.
    auto* bin = new Json::binary_t(std::move(std::move(result).value().get_binary()));
    data = g_bytes_new_with_free_func(bin->data(), bin->size(),
                                      [](gpointer p) { delete static_cast<Json::binary_t*>(p); }, bin);
    type = "application/octet-stream";
  } else {
    Json envelope = Json::object();
    if (result) envelope["ok"] = result.value();
    else envelope["error"] = result.error();
    auto* body = new std::string(to_wire_text(envelope));
    data = g_bytes_new_with_free_func(body->data(), body->size(),
                                      [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    type = "application/json";
  }
  gsize size = g_bytes_get_size(data);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
  g_bytes_unref(data);
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (bytes) soup_message_headers_append(headers, std::string(kAnswerHeader).c_str(), "bytes");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

struct StreamCall {
  Backend* backend;
  WebKitURISchemeRequest* request;
  std::string cmd;
  Json args;
  std::string body_arg;
  GMemoryOutputStream* sink = nullptr;
};

}  // namespace

void Backend::serve_stream_request(WebKitURISchemeRequest* request, const std::string& path) {
  auto refuse_stream = [&](const char* reason) {
    g_warning("bridge: refused a request (%s)", reason);
    finish_stream(request, 403, Failure{"request refused"});
  };
  if (webkit_uri_scheme_request_get_web_view(request) != view_ || !is_app_uri(webkit_web_view_get_uri(view_)))
    return refuse_stream("page not from the app origin");
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) return refuse_stream("not a POST");
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, std::string(kKeyHeader).c_str()) : nullptr;
  if (!key || !same_secret(key, key_)) return refuse_stream("missing or wrong invoke key");

  auto call = std::make_unique<StreamCall>();
  call->backend = this;
  call->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  std::string cmd = path.substr(kStreamPath.size());
  if (char* decoded = g_uri_unescape_string(cmd.c_str(), nullptr)) {
    call->cmd = decoded;
    g_free(decoded);
  }
  const char* args = soup_message_headers_get_one(headers, std::string(kArgsHeader).c_str());
  if (char* decoded = args ? g_uri_unescape_string(args, nullptr) : nullptr) {
    call->args = bytes_from_wire(Json::parse(decoded, nullptr, false));
    g_free(decoded);
  }
  if (!call->args.is_object()) call->args = Json::object();
  if (const char* b = soup_message_headers_get_one(headers, std::string(kBodyArgHeader).c_str())) call->body_arg = b;

  auto route = [](std::unique_ptr<StreamCall> c) {
    WebKitURISchemeRequest* req = c->request;
    Reply reply([req](CommandResult result) {
      finish_stream(req, 200, std::move(result));
      g_object_unref(req);
    });
    c->backend->router_.route(c->cmd, std::move(c->args), std::string(config::kMainWindow.label), true,
                              std::move(reply), c->backend->services_);
  };

  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (call->body_arg.empty() || !body) {
    if (body) g_object_unref(body);
    return route(std::move(call));
  }
  // Read the body without blocking the main loop, then route the request.
  call->sink = G_MEMORY_OUTPUT_STREAM(g_memory_output_stream_new_resizable());
  GMemoryOutputStream* sink = call->sink;
  g_output_stream_splice_async(
      G_OUTPUT_STREAM(sink), body,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        std::unique_ptr<StreamCall> c(static_cast<StreamCall*>(data));
        GError* error = nullptr;
        g_output_stream_splice_finish(G_OUTPUT_STREAM(source), res, &error);
        if (error) {
          finish_stream(c->request, 400, Failure{std::string("failed to read the request body: ") + error->message});
          g_error_free(error);
          g_object_unref(c->request);
          g_object_unref(c->sink);
          return;
        }
        gsize size = g_memory_output_stream_get_data_size(c->sink);
        auto* data_ptr = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(c->sink));
        c->args[c->body_arg] = Json::binary(std::vector<std::uint8_t>(data_ptr, data_ptr + size));
        g_object_unref(c->sink);
        c->sink = nullptr;
        WebKitURISchemeRequest* req = c->request;
        Reply reply([req](CommandResult result) {
          finish_stream(req, 200, std::move(result));
          g_object_unref(req);
        });
        c->backend->router_.route(c->cmd, std::move(c->args), std::string(config::kMainWindow.label), true,
                                  std::move(reply), c->backend->services_);
      },
      call.release());
  g_object_unref(body);
}

void Backend::refuse(const char* reason, WebKitScriptMessageReply* reply) {
  g_warning("bridge: refused a request (%s)", reason);
  webkit_script_message_reply_return_error_message(reply, "request refused");
}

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
  char* key_text = jsc_value_is_string(key.get()) ? jsc_value_to_string(key.get()) : nullptr;
  bool key_ok = key_text && same_secret(key_text, self->key_);
  g_free(key_text);
  if (!key_ok) {
    self->refuse("missing or wrong invoke key", reply);
    return TRUE;
  }
  GPtr<JSCValue> top(jsc_value_object_get_property(value, "top"));
  if (!jsc_value_to_boolean(top.get())) {
    self->refuse("not the main frame", reply);
    return TRUE;
  }
  GPtr<JSCValue> cmd_value(jsc_value_object_get_property(value, "cmd"));
  char* cmd_text = jsc_value_to_string(cmd_value.get());
  std::string cmd = cmd_text ? cmd_text : "";
  g_free(cmd_text);
  GPtr<JSCValue> args_value(jsc_value_object_get_property(value, "args"));
  Json args = json_from_jsc(args_value.get());

  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  Reply answer([context, reply](CommandResult result) {
    Json envelope = Json::object();
    if (result) envelope["ok"] = std::move(result).value();
    else envelope["error"] = result.error();
    JSCValue* js = jsc_from_json(context, envelope);
    webkit_script_message_reply_return_value(reply, js);
    g_object_unref(js);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  self->router_.route(cmd, std::move(args), std::string(config::kMainWindow.label), true, std::move(answer),
                      self->services_);
  return TRUE;
}

// The page stays the app: no navigation away from its origin (a dropped file
// would otherwise replace it), no new windows.
gboolean Backend::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!is_app_uri(uri) && g_strcmp0(uri, "about:blank") != 0) {
      g_warning("navigation refused: not the app origin");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean Backend::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<Backend*>(data);
  if (self->destroying_) return FALSE;
  if (!self->events_.has_listeners(kCloseRequestedEvent)) return FALSE;  // nobody asks: close
  self->emit(kCloseRequestedEvent, nullptr);
  return TRUE;  // the page decides, and destroys the window when it agrees
}

void Backend::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new page brings no listeners of the old one.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Backend*>(data)->events_.clear();
}

void Backend::emit(const std::string& event, const Json& payload) {
  std::string script = "window.__QUILLET_IPC__ && window.__QUILLET_IPC__.emit(" + Json(event).dump() + ", " +
                       payload.dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

WebKitWebView* Backend::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Backend*>(data)->view_;
}

void Backend::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
  webkit_application_info_set_version(info, 0, 3, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

int Backend::run() {
  std::string data_dir = std::string(g_get_user_data_dir()) + "/quillet";
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/quillet";
  GPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));

  std::string scheme(config::kScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  auto languages = preferred_languages(g_get_language_names());
  if (!languages.empty()) {
    std::vector<const char*> list;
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
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + kMessageHandler).c_str(),
                   G_CALLBACK(on_message), this);
  std::string allow = kOrigin + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      bridge_script(key_, automation_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                       content.get(), "is-controlled-by-automation", automation_, nullptr));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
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
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* b = static_cast<Backend*>(self);
                     b->window_ = nullptr;
                     b->view_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);

  webkit_web_view_load_uri(view_, (kOrigin + "/" + std::string(cfg.url)).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

}  // namespace

namespace gtk {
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

Builder& Builder::automation(bool allowed) {
  automation_ = allowed;
  return *this;
}

int Builder::run(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }
  router_.add(path_commands());
  router_.add(event_commands());
  router_.add(window_commands());
  Backend backend(router_, std::move(context), automation_);
  g_backend = &backend;
  int status = backend.run();
  g_backend = nullptr;
  return status;
}

}  // namespace quillet::framework
