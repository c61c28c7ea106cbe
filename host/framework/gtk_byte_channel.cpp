// The byte channel: whole files cross as raw request and response bodies of a
// POST to the app origin instead of through the message channel, which carries
// JSON-like values only. Same checks as the bridge: our view, our origin, this
// start's key.
#include <cstdint>
#include <vector>

#include "../../config/app_config.h"
#include "gtk_backend.h"
#include "wire.h"

namespace quillet::framework::gtk {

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
  const Endpoint* endpoint;
  WebKitURISchemeRequest* request;
  std::string cmd;
  Json args;
  std::string body_arg;
  GMemoryOutputStream* sink = nullptr;
};

}  // namespace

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
    c->endpoint->router->route(c->cmd, std::move(c->args), std::string(config::kMainWindow.label), true,
                              std::move(reply), *c->endpoint->services);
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
        c->endpoint->router->route(c->cmd, std::move(c->args), std::string(config::kMainWindow.label), true,
                                  std::move(reply), *c->endpoint->services);
      },
      call.release());
  g_object_unref(body);
}

}  // namespace quillet::framework::gtk
