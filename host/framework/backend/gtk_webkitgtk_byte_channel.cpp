// The byte channel: whole files cross as raw request and response bodies of a
// POST to the app origin instead of through the message channel, which carries
// JSON-like values only. Same checks as the bridge: our view, our origin, this
// start's key.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/failure_text.h"
#include "framework/wire.h"
#include "gtk_webkitgtk.h"

namespace quillet::framework::gtk {

namespace {

// Receives a page's command as an HTTP-like request, collects its raw body without blocking, runs
// the command and writes the answer back. The entry point at the end checks view, origin, method
// and key, then fills a call record that is handed from step to step. With a body to read,
// read_next and on_read alternate until the stream ends; otherwise the call goes straight to
// routing. Refusals, read errors and command results all leave through finish_stream, which sends
// a binary result raw and anything else as a JSON envelope.
void finish_stream(WebKitURISchemeRequest* request, int status, CommandResult result) {
  GOwned<GBytes> data;
  const char* type;
  // True only when the whole result is binary. Bytes nested inside an object or array take the
  // JSON branch.
  const bool bytes = result.ok() && result.value().is_binary();
  if (bytes) {
    // The response takes the bytes without a copy.
    data = bytes_owning(std::move(std::move(result).value().get_binary()));
    type = "application/octet-stream";
  } else {
    // Holds exactly one of the two keys, the same shape the page script builds itself for a raw
    // byte answer.
    Json envelope = Json::object();
    if (result) envelope["ok"] = result.value();
    else envelope["error"] = result.error();
    data = bytes_owning(to_wire_text(envelope));
    type = "application/json";
  }
  const gsize size = g_bytes_get_size(data.get());
  GOwned<GInputStream> stream(g_memory_input_stream_new_from_bytes(data.get()));
  GOwned<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), type);
  GOwned<SoupMessageHeaders> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  // The page script looks at this header, not the content type, to choose between reading raw
  // bytes and parsing JSON.
  if (bytes) soup_message_headers_append(headers.get(), std::string(kAnswerHeader).c_str(), "bytes");
  soup_message_headers_append(headers.get(), "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// State of one request, owned by a single unique_ptr at a time; during a pending read that
// ownership sits in the callback's data pointer. The engine is borrowed and must outlive the read.
struct StreamCall {
  WebKitGtkEngine* engine;
  GOwned<WebKitURISchemeRequest> request;
  std::string cmd;
  Json args;
  std::string body_arg;
  GOwned<GInputStream> body;
  Json::binary_t bytes;
  // Count of bytes really read. The size of the buffer above runs ahead of it while reading, since
  // it includes free room.
  std::size_t filled = 0;
};

// Moves the request into the reply, so it stays alive after the call record is freed here, for a
// command that answers later. A failed command still gets status 200, with its error in the
// envelope.
void route(std::unique_ptr<StreamCall> c) {
  auto request = std::make_shared<GOwned<WebKitURISchemeRequest>>(std::move(c->request));
  Reply reply([request](CommandResult result) { finish_stream(request->get(), 200, std::move(result)); });
  c->engine->app().handle(c->cmd, std::move(c->args), std::move(reply));
}

// Reads the body in large slices straight into the byte buffer, without
// blocking the main loop; then routes the request.
constexpr std::size_t kSlice = 4 << 20;

void read_next(std::unique_ptr<StreamCall> c);

// Takes ownership back first, so each return path frees the call or passes it on. A negative count
// is an error, zero is the end of the body, and a positive count means another read.
void on_read(GObject* source, GAsyncResult* res, gpointer data) {
  std::unique_ptr<StreamCall> c(static_cast<StreamCall*>(data));
  GOwned<GError> error;
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), res, out(error));
  if (n < 0) {
    finish_stream(c->request.get(), 400,
                  Failure{coded("failed to read the request body", error ? error->message : "unknown error")});
    return;
  }
  c->filled += static_cast<std::size_t>(n);
  if (n == 0) {
    // Cuts off the unused tail; without this the command would receive the free room as extra
    // bytes.
    c->bytes.resize(c->filled);
    // Replaces an argument of the same name that came in the header.
    c->args[c->body_arg] = Json::binary(std::move(c->bytes));
    return route(std::move(c));
  }
  read_next(std::move(c));
}

void read_next(std::unique_ptr<StreamCall> c) {
  // Keeps at least 2 MiB free, because a read into no room would return zero and look like the
  // end. An empty buffer grows to 4 MiB; with 3 MiB filled only 1 MiB is left, so it doubles to 8
  // MiB.
  if (c->bytes.size() - c->filled < kSlice / 2) c->bytes.resize(std::max(c->bytes.size() * 2, c->filled + kSlice));
  // These are fetched before the call below, as release() empties the pointer and argument
  // evaluation order is not fixed.
  GInputStream* body = c->body.get();
  void* into = c->bytes.data() + c->filled;
  const gsize room = c->bytes.size() - c->filled;
  g_input_stream_read_async(body, into, room, G_PRIORITY_DEFAULT, nullptr, on_read, c.release());
}

// Undoes the page's encodeURIComponent, so "a%20b" becomes "a b". A missing header and an invalid
// escape both give an empty string.
std::string unescaped(const char* text) {
  GOwned<char> decoded(text ? g_uri_unescape_string(text, nullptr) : nullptr);
  return decoded ? decoded.get() : "";
}

}  // namespace

void serve_byte_channel(WebKitURISchemeRequest* request, const std::string& path, WebKitGtkEngine& engine) {
  // The precise reason goes to the log, while the page sees just a generic error with status 403.
  const auto refuse = [request](const char* reason) {
    WebKitGtkEngine::log_refusal(reason);
    finish_stream(request, 403, Failure{"request refused"});
  };
  const char* page = engine.view() ? webkit_web_view_get_uri(engine.view()) : nullptr;
  if (webkit_uri_scheme_request_get_web_view(request) != engine.view() || !page || !engine.app().is_app_uri(page))
    return refuse("page not from the app origin");
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0) return refuse("not a POST");
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, std::string(kKeyHeader).c_str()) : nullptr;
  // Absent headers leave the key null and are refused here, so the header lookups below can rely
  // on a non-null pointer.
  if (!key || !engine.app().key_matches(key)) return refuse("missing or wrong invoke key");

  auto call = std::make_unique<StreamCall>();
  call->engine = &engine;
  // Holds its own reference, since the answer may come after this function has returned.
  call->request = take_ref(request);
  // The path must start with the channel prefix; what follows it is the command name.
  call->cmd = unescaped(path.substr(kStreamPath.size()).c_str());
  const std::string args = unescaped(soup_message_headers_get_one(headers, std::string(kArgsHeader).c_str()));
  if (!args.empty()) call->args = bytes_from_wire(Json::parse(args, nullptr, false));
  // Parsing above reports bad JSON as a discarded value instead of throwing, so malformed, missing
  // or non-object arguments all end up as an empty object.
  if (!call->args.is_object()) call->args = Json::object();
  if (const char* b = soup_message_headers_get_one(headers, std::string(kBodyArgHeader).c_str())) call->body_arg = b;

  GOwned<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  // Without a named body argument there is nowhere to put a body, so it is left unread.
  if (call->body_arg.empty()) return route(std::move(call));
  // An empty body comes without a stream; it is still the argument, empty.
  if (!body) {
    call->args[call->body_arg] = Json::binary({});
    return route(std::move(call));
  }
  call->body = std::move(body);
  if (const char* length = soup_message_headers_get_one(headers, "Content-Length"))
    call->bytes.reserve(static_cast<std::size_t>(g_ascii_strtoull(length, nullptr, 10)) + 1);
  read_next(std::move(call));
}

}  // namespace quillet::framework::gtk
