#pragma once
// A SoupServer on 127.0.0.1 that runs on the test's own main loop, with
// handlers written as lambdas, plus helpers to drive the loop.
#include <glib.h>
#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quillet::http::testing {

// Iterates the default main context until `done` holds or the guard expires.
inline bool run_until(const std::function<bool()>& done, unsigned guard_ms = 10000) {
  bool expired = false;
  guint guard = g_timeout_add(guard_ms, +[](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(guard);
  return done();
}

class LoopbackServer {
 public:
  using Handler = std::function<void(SoupServerMessage*)>;

  // With a certificate the server speaks HTTPS.
  explicit LoopbackServer(GTlsCertificate* certificate = nullptr)
      : server_(soup_server_new("tls-certificate", certificate, nullptr)), scheme_(certificate ? "https" : "http") {
    soup_server_add_handler(server_, nullptr, &LoopbackServer::dispatch, this, nullptr);
    GError* error = nullptr;
    auto options = SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0));
    if (!soup_server_listen_local(server_, 0, options, &error)) {
      g_error("cannot listen on loopback: %s", error->message);
    }
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LoopbackServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return scheme_ + "://" + host + ":" + std::to_string(port_) + path;
  }

  // Handles requests whose path is `path`.
  void on(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }

  // Request headers of the last request per path, lower-cased names.
  std::map<std::string, std::string> last_headers(const std::string& path) const {
    auto it = seen_.find(path);
    return it == seen_.end() ? std::map<std::string, std::string>{} : it->second;
  }
  std::string last_method(const std::string& path) const {
    auto it = methods_.find(path);
    return it == methods_.end() ? "" : it->second;
  }
  std::string last_body(const std::string& path) const {
    auto it = bodies_.find(path);
    return it == bodies_.end() ? "" : it->second;
  }
  int hits(const std::string& path) const {
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  // The client's port of the last request per path: equal ports mean one connection.
  int client_port(const std::string& path) const {
    auto it = client_ports_.find(path);
    return it == client_ports_.end() ? 0 : it->second;
  }
  // The host part of the last request line (absolute-form requests of a proxy client).
  std::string last_host() const { return last_host_; }

  static void respond(SoupServerMessage* msg, unsigned status, const std::string& body,
                      const char* type = "text/plain") {
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, body.data(), body.size());
  }

 private:
  static void dispatch(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self_ptr) {
    auto* self = static_cast<LoopbackServer*>(self_ptr);
    std::map<std::string, std::string> headers;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(msg));
    const char *name, *value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string n = name;
      for (auto& c : n) c = static_cast<char>(g_ascii_tolower(c));
      headers[n] = value;
    }
    self->seen_[path] = headers;
    self->methods_[path] = soup_server_message_get_method(msg);
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    self->bodies_[path] = body && body->data ? std::string(body->data, body->length) : "";
    self->hits_[path]++;
    GSocketAddress* remote = soup_server_message_get_remote_address(msg);
    self->client_ports_[path] =
        G_IS_INET_SOCKET_ADDRESS(remote) ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote)) : 0;
    GUri* uri = soup_server_message_get_uri(msg);
    self->last_host_ = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    auto it = self->handlers_.find(path);
    if (it == self->handlers_.end()) it = self->handlers_.find("*");
    if (it == self->handlers_.end()) return respond(msg, 404, "no handler");
    it->second(msg);
  }

  SoupServer* server_;
  std::string scheme_;
  int port_ = 0;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, std::map<std::string, std::string>> seen_;
  std::map<std::string, std::string> methods_, bodies_;
  std::map<std::string, int> hits_, client_ports_;
  std::string last_host_;
};

// A response streamed in chunks the test releases one by one.
class ChunkedResponse {
 public:
  explicit ChunkedResponse(SoupServerMessage* msg)
      : msg_(SOUP_SERVER_MESSAGE(g_object_ref(msg))), socket_(G_SOCKET(g_object_ref(soup_server_message_get_socket(msg)))) {
    soup_server_message_set_status(msg_, 200, nullptr);
    SoupMessageHeaders* h = soup_server_message_get_response_headers(msg_);
    soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(h, "text/event-stream", nullptr);
    g_signal_connect(msg_, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer done) {
                       *static_cast<bool*>(done) = true;
                     }),
                     &finished_);
  }
  ~ChunkedResponse() {
    g_signal_handlers_disconnect_by_data(msg_, &finished_);
    g_object_unref(socket_);
    g_object_unref(msg_);
  }
  void send(const std::string& data) {
    soup_message_body_append(soup_server_message_get_response_body(msg_), SOUP_MEMORY_COPY, data.data(),
                             data.size());
    soup_server_message_unpause(msg_);
  }
  void end() {
    soup_message_body_complete(soup_server_message_get_response_body(msg_));
    soup_server_message_unpause(msg_);
  }
  // True once the server is done with the message (sent it all, or the client went away).
  bool finished() const { return finished_; }
  // True once the client has closed or reset its end of the connection.
  bool client_gone() const {
    return g_socket_is_closed(socket_) || g_socket_condition_check(socket_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0;
  }

 private:
  SoupServerMessage* msg_;
  GSocket* socket_;
  bool finished_ = false;
};

}  // namespace quillet::http::testing
