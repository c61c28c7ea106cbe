// The byte channel: whole files cross as raw request and response bodies of a
// POST to the app origin instead of through the message channel, which carries
// JSON-like values only. Same checks as the bridge: our view, our origin, this
// start's key.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "../../config/app_config.h"
#include "gtk_backend.h"
#include "wire.h"

namespace quillet::framework::gtk {

namespace {

// Sends one of two shapes. A binary success goes out raw, and anything else becomes a JSON
// envelope with either "ok" or "error". The HTTP status is independent of that: a command that
// fails after routing still gets 200, with its error in the envelope.
void finish_stream(WebKitURISchemeRequest* request, int status, CommandResult result) {
  GBytes* data;
  const char* type;
  bool bytes = result.ok() && result.value().is_binary();
  if (bytes) {
    // Hand the bytes to the response without copying them.
    auto* bin = new Json::binary_t(std::move(std::move(result).value().get_binary()));
    // The GBytes owns the heap object through its free function, so the bytes stay valid until
    // WebKit has let go of the response.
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
  // The stream holds its own reference to the bytes, so ours can go now; the size had to be read
  // before.
  g_bytes_unref(data);
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (bytes) soup_message_headers_append(headers, std::string(kAnswerHeader).c_str(), "bytes");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// State of one request while its body is being read. A unique_ptr owns it, except during an
// asynchronous read, when the raw pointer travels as callback data.
struct StreamCall {
  const Endpoint* endpoint;
  WebKitURISchemeRequest* request;
  std::string cmd;
  Json args;
  std::string body_arg;
  GInputStream* body = nullptr;
  Json::binary_t bytes;
  // Number of bytes at the front of `bytes` that hold received data; what lies beyond is room for
  // the next read.
  std::size_t filled = 0;

  ~StreamCall() {
    if (body) g_object_unref(body);
    g_object_unref(request);
  }
};

// Takes a second reference to the request, because `c` dies when this function returns while the
// reply may come much later. The reply drops that reference, so it has to run exactly once.
void route(std::unique_ptr<StreamCall> c) {
  WebKitURISchemeRequest* req = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(c->request));
  Reply reply([req](CommandResult result) {
    finish_stream(req, 200, std::move(result));
    g_object_unref(req);
  });
  c->endpoint->router->route(c->cmd, std::move(c->args), std::string(config::kMainWindow.label), true,
                             std::move(reply), *c->endpoint->services);
}

// Reads the body in large slices straight into the byte buffer, without
// blocking the main loop; then routes the request.
constexpr std::size_t kSlice = 4 << 20;

void read_next(std::unique_ptr<StreamCall> c);

// Takes ownership back first, so the early return frees the call and the other paths pass it on.
void on_read(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<StreamCall> c(static_cast<StreamCall*>(data));
  GError* error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), res, &error);
  if (n < 0) {
    finish_stream(c->request, 400, Failure{std::string("failed to read the request body: ") +
                                           (error ? error->message : "unknown error")});
    if (error) g_error_free(error);
    return;
  }
  c->filled += static_cast<std::size_t>(n);
  // Zero means the end of the body. The buffer is cut to the received length so that its spare
  // room does not reach the command, and the bytes replace any argument of the same name from the
  // args header.
  if (n == 0) {
    c->bytes.resize(c->filled);
    c->args[c->body_arg] = Json::binary(std::move(c->bytes));
    return route(std::move(c));
  }
  read_next(std::move(c));
}

void read_next(std::unique_ptr<StreamCall> c) {
  // Keeps at least half a slice free, so a read never has zero room, which would look like the end
  // of the body. An empty buffer grows to 4 MiB; with 3 MiB filled only 1 MiB is free, so it
  // doubles to 8 MiB.
  if (c->bytes.size() - c->filled < kSlice / 2) c->bytes.resize(std::max(c->bytes.size() * 2, c->filled + kSlice));
  // These are read out before the call below, since c.release() empties `c` and arguments are
  // evaluated in no fixed order.
  GInputStream* body = c->body;
  void* into = c->bytes.data() + c->filled;
  gsize room = c->bytes.size() - c->filled;
  g_input_stream_read_async(body, into, room, G_PRIORITY_DEFAULT, nullptr, on_read, c.release());
}

}  // namespace

// Checks the view and page origin, then the method, then the key, before it reads anything else.
// The page gets the same 403 text for each refusal; the reason goes to the log only. `path` must
// start with kStreamPath, as substr throws on a shorter one.
void serve_byte_channel(WebKitURISchemeRequest* request, const std::string& path, const Endpoint& endpoint) {
  auto refuse_stream = [&](const char* reason) {
    g_warning("bridge: refused a request (%s)", reason);
    finish_stream(request, 403, Failure{"request refused"});
  };
  if (webkit_uri_scheme_request_get_web_view(request) != endpoint.view || !is_app_uri(webkit_web_view_get_uri(endpoint.view)))
    return refuse_stream("page not from the app origin");
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) return refuse_stream("not a POST");
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, std::string(kKeyHeader).c_str()) : nullptr;
  if (!key || !same_secret(key, endpoint.key)) return refuse_stream("missing or wrong invoke key");

  auto call = std::make_unique<StreamCall>();
  call->endpoint = &endpoint;
  call->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  std::string cmd = path.substr(kStreamPath.size());
  // An invalid escape gives null, which leaves the command name empty for the router to judge.
  if (char* decoded = g_uri_unescape_string(cmd.c_str(), nullptr)) {
    call->cmd = decoded;
    g_free(decoded);
  }
  const char* args = soup_message_headers_get_one(headers, std::string(kArgsHeader).c_str());
  if (char* decoded = args ? g_uri_unescape_string(args, nullptr) : nullptr) {
    call->args = bytes_from_wire(Json::parse(decoded, nullptr, false));
    g_free(decoded);
  }
  // Missing, undecodable or malformed arguments end up as an empty object, so the body can be
  // stored under a name later.
  if (!call->args.is_object()) call->args = Json::object();
  if (const char* b = soup_message_headers_get_one(headers, std::string(kBodyArgHeader).c_str())) call->body_arg = b;

  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // A body is read only if the page names the argument to hold it. The stream getter returns a
  // reference of our own, so an unused stream is released here and a used one by StreamCall.
  if (call->body_arg.empty() || !body) {
    if (body) g_object_unref(body);
    return route(std::move(call));
  }
  call->body = body;
  if (const char* length = soup_message_headers_get_one(headers, "Content-Length"))
    call->bytes.reserve(static_cast<std::size_t>(g_ascii_strtoull(length, nullptr, 10)) + 1);
  read_next(std::move(call));
}

}  // namespace quillet::framework::gtk
