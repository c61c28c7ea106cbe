/*
 * Runs HTTP requests for the page in steps over one libsoup session. fetch checks the arguments
 * and answers an id, fetch_send sends the request and answers status and headers, and repeated
 * fetch_read_body calls hand over the body until one answers done. The steps share a map from id
 * to Request, whose stage decides which call is allowed next and whose pending reply is the one
 * still owed. Redirects are followed here and not by libsoup, so each hop passes the scope check
 * first. Asynchronous callbacks ignore a request whose stage has moved on, which is how cancelling
 * works.
 */
#include "fetch_service.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/glib_owned.h"
#include "proxy.h"

namespace quillet::http {
namespace {

// Twenty redirects are followed; the twenty-first fails the request.
constexpr int kMaxRedirects = 20;
// Upper bound for one body read; a chunk may well be shorter.
constexpr gsize kChunkSize = 64 * 1024;
constexpr const char* kCancelled = "Request cancelled";
constexpr const char* kScopeRefusal = "url not allowed on the configured scope: ";

// Without SCHEME_NORMALIZE, so a URL keeps the spelling the scope check saw.
constexpr GUriFlags kUriFlags = GUriFlags(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                          G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for the negative values a plain char
  // can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Accepts the characters HTTP allows in methods and header names, so "X-Key" passes while "X Key",
// "X:" and an empty name do not.
bool is_token(const std::string& s) {
  if (s.empty()) return false;
  static const std::string extra = "!#$%&'*+-.^_`|~";
  return std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string::npos;
  });
}

bool is_header_value(const std::string& s) {
  // The explicit length 3 keeps the NUL in the set. A line break would end the header and let the
  // value start another one, and a NUL would cut the value short when it is passed as a C string.
  return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Headers known to carry nothing of the user's. Only these go on to another
// origin on a redirect: any other header, whatever its name, may hold a key.
bool carries_no_credential(const std::string& name) {
  const std::string n = lower(name);
  for (const char* harmless : {"accept", "accept-language", "content-language", "content-type", "user-agent"})
    if (n == harmless) return true;
  return false;
}

// Framing is libsoup's business; a page-supplied value could only corrupt it.
bool is_managed(const std::string& name) {
  const std::string n = lower(name);
  return n == "host" || n == "content-length" || n == "transfer-encoding" || n == "connection";
}

// Tells the headers that describe a body, which must go when a redirect drops the body. rfind with
// position 0 tests the prefix only.
bool is_body_header(const std::string& name) {
  const std::string n = lower(name);
  return n.rfind("content-", 0) == 0;
}

struct Origin {
  std::string scheme, host;
  int port;
  bool operator==(const Origin&) const = default;
};

Origin origin_of(GUri* uri) {
  std::string scheme = lower(g_uri_get_scheme(uri));
  int port = g_uri_get_port(uri);
  // -1 means the URL names no port. Filling in the default makes an https URL without a port equal
  // to the same one with :443. Only http and https get past parse_url, so two defaults are enough.
  if (port == -1) port = scheme == "https" ? 443 : 80;
  const char* host = g_uri_get_host(uri);
  return {scheme, lower(host ? host : ""), port};
}

using UriPtr = GOwned<GUri>;

// The text a failed operation answers; a cancellation has one fixed text.
std::string error_text(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return kCancelled;
  return error->message;
}

// Parses a URL the session may request, or gives the failure text.
std::variant<UriPtr, std::string> parse_url(const std::string& url) {
  GUri* raw = g_uri_parse(url.c_str(), kUriFlags, nullptr);
  if (!raw) return "invalid url: " + url;
  UriPtr uri(raw);
  const std::string scheme = lower(g_uri_get_scheme(raw));
  const char* host = g_uri_get_host(raw);
  // Credentials inside a URL are refused outright: they would be sent to
  // whatever host a lenient reading of the URL finds.
  if ((scheme != "http" && scheme != "https") || !host || !*host || g_uri_get_userinfo(raw))
    return kScopeRefusal + url;
  return uri;
}

// Accepts non-negative integers only: -1, 1.5 and "7" give nothing. A number above the int64 range
// turns negative in the test and is refused too.
std::optional<uint64_t> request_id(const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer() || it->get<int64_t>() < 0) return std::nullopt;
  return it->get<uint64_t>();
}

void close_now(GInputStream* stream) {
  // A cancelled close drops the connection instead of waiting for the rest of
  // the body on the main thread.
  GOwned<GCancellable> c(g_cancellable_new());
  g_cancellable_cancel(c.get());
  g_input_stream_close(stream, c.get(), nullptr);
}

// A response stream whose body is not wanted.
void drop(GOwned<GInputStream> stream) {
  if (stream) close_now(stream.get());
}

// A request goes from Ready to Sending to Open, then back and forth between Open and Reading for
// each chunk. Redirects stay in Sending. Done can follow any stage and is final.
enum class Stage { Ready, Sending, Open, Reading, Done };

// Shared by the map and by the callback data of a running operation, so it outlives its removal
// from the map until libsoup or GIO has called back.
struct Request {
  uint64_t id = 0;
  std::string method;
  std::string url;  // of the current hop
  // The parsed form of `url`; relative redirects resolve against it, and its origin decides which
  // headers may go on.
  UriPtr uri;
  Headers headers;
  // Kept after sending, because a 307 or 308 sends the same body again.
  GOwned<GBytes> body;
  // One for all hops and reads of the request, so a single cancel stops whichever is running.
  GOwned<GCancellable> cancellable{g_cancellable_new()};
  GOwned<SoupMessage> msg;
  GOwned<GInputStream> stream;
  Stage stage = Stage::Ready;
  int redirects = 0;
  std::optional<FetchService::Reply> pending;  // the outstanding send or read

  ~Request() { release(); }

  // `complete`: the body was read to its end, so closing cannot block and the
  // connection may serve the next request.
  void release(bool complete = false) {
    // This ordinary close comes first; drop() then finds the stream already closed and its
    // cancelled close does nothing. Calling release() again is harmless, which the destructor
    // relies on after finish().
    if (stream && complete) g_input_stream_close(stream.get(), nullptr, nullptr);
    g_cancellable_cancel(cancellable.get());
    drop(std::move(stream));
    msg.reset();
  }
};

using RequestPtr = std::shared_ptr<Request>;

// Pairs instead of an object, so that a repeated name such as Set-Cookie keeps each of its values.
Json header_pairs(SoupMessageHeaders* headers) {
  Json out = Json::array();
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name;
  const char* value;
  while (soup_message_headers_iter_next(&iter, &name, &value)) out.push_back(Json::array({name, value}));
  return out;
}

}  // namespace

// Held by a shared_ptr so that callbacks can test through a weak one whether the service still
// exists.
struct FetchService::Impl : std::enable_shared_from_this<FetchService::Impl> {
  // Asked for the first URL and again for each redirect target.
  UrlCheck allowed;
  GOwned<SoupSession> session;
  // Holds requests from fetch until they end. One that is never sent stays until it is cancelled.
  std::map<uint64_t, RequestPtr> requests;
  // Ids are not reused, so a late call with an old id cannot reach a newer request.
  uint64_t next_id = 1;

  // Callback data of one operation. The strong reference keeps the request's message and stream
  // alive until the callback; the weak one keeps a running operation from prolonging the life of
  // the service.
  struct Pending {
    std::weak_ptr<Impl> impl;
    RequestPtr req;
  };

  explicit Impl(UrlCheck check) : allowed(std::move(check)) {
    GOwned<GProxyResolver> resolver(make_proxy_resolver(proxy_settings_from_environment()));
    // No I/O timeout: a streamed reply may stay silent for long, and the page
    // aborts what it no longer wants.
    session.reset(soup_session_new_with_options("proxy-resolver", resolver.get(), "timeout", 0u, "user-agent",
                                                "Quillet", nullptr));
  }

  ~Impl() {
    cancel_all();
    soup_session_abort(session.get());
  }

  void cancel_all() {
    // The map is emptied before any reply runs, since a reply may call back into the service and
    // would otherwise change the map under the loop. Done is set before the release so that late
    // callbacks do nothing.
    auto all = std::move(requests);
    requests.clear();
    for (auto& [id, r] : all) {
      r->stage = Stage::Done;
      r->release();
      if (auto reply = std::exchange(r->pending, std::nullopt)) (*reply)(Failure{kCancelled});
    }
  }

  // Gives null and fills `error` if the id is malformed or unknown. The stage is left for the
  // caller to check.
  RequestPtr find(const Json& args, std::string& error) {
    auto rid = request_id(args);
    if (!rid) {
      error = "fetch: rid must be a request id";
      return nullptr;
    }
    auto it = requests.find(*rid);
    if (it == requests.end()) {
      error = "invalid request id: " + std::to_string(*rid);
      return nullptr;
    }
    return it->second;
  }

  // Ends a request: forgets it, frees its connection and answers its pending
  // call, if any, with the failure.
  void finish(const RequestPtr& r, std::optional<std::string> failure) {
    // The reply comes last, when the request is already forgotten, because it may start new calls.
    // `r` must not refer to the map's own entry, which the erase destroys. Without a failure a
    // pending reply is dropped unanswered, so the caller has to take it out first.
    r->stage = Stage::Done;
    requests.erase(r->id);
    auto reply = std::exchange(r->pending, std::nullopt);
    r->release(!failure);
    if (reply && failure) (*reply)(Failure{*failure});
  }

  // Sets `out` only on success. Parsing comes first, so the scope check sees only http and https
  // URLs without credentials.
  std::optional<std::string> check(const std::string& url, UriPtr& out) {
    auto parsed = parse_url(url);
    if (auto* text = std::get_if<std::string>(&parsed)) return *text;
    if (!allowed(url)) return kScopeRefusal + url;
    out = std::move(std::get<UriPtr>(parsed));
    return std::nullopt;
  }

  // Each hop gets a new message built from the request's current method, headers and body, which
  // redirect() may have changed.
  void send_hop(const RequestPtr& r) {
    r->msg.reset(soup_message_new_from_uri(r->method.c_str(), r->uri.get()));
    if (!r->msg) return finish(r, "invalid url: " + r->url);
    SoupMessage* msg = r->msg.get();
    // Without this flag libsoup would follow a redirect itself, past the scope check and the
    // header filter.
    soup_message_add_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* out = soup_message_get_request_headers(msg);
    for (const auto& [name, value] : r->headers) soup_message_headers_append(out, name.c_str(), value.c_str());
    // The null content type adds no header, so a Content-Type from the page stands as it is.
    if (r->body) soup_message_set_request_body_from_bytes(msg, nullptr, r->body.get());
    soup_session_send_async(session.get(), msg, G_PRIORITY_DEFAULT, r->cancellable.get(), &Impl::on_sent,
                            new Pending{weak_from_this(), r});
  }

  static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GOwned<GError> error;
    GOwned<GInputStream> stream(soup_session_send_finish(SOUP_SESSION(source), result, out(error)));
    auto impl = p->impl.lock();
    const RequestPtr& r = p->req;
    // The request was cancelled or the service is gone, so the reply has already been answered;
    // only an arrived stream is left to close.
    if (!impl || r->stage != Stage::Sending) return drop(std::move(stream));
    if (!stream) return impl->finish(r, error_text(error.get()));

    SoupMessage* msg = r->msg.get();
    const unsigned status = soup_message_get_status(msg);
    const char* location = soup_message_headers_get_one(soup_message_get_response_headers(msg), "Location");
    // Other 3xx statuses such as 304, and a redirect status without Location, go to the page as
    // ordinary responses.
    if (location && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) {
      drop(std::move(stream));
      return impl->redirect(r, status, location);
    }
    r->stream = std::move(stream);
    // Set before the reply runs, because the reply may ask for the body at once.
    r->stage = Stage::Open;
    const char* phrase = soup_message_get_reason_phrase(msg);
    // HTTP/2 carries no reason phrase, so the standard text for the status fills in.
    if (!phrase || !*phrase) phrase = soup_status_get_phrase(status);
    Json head = {{"rid", r->id},
                 {"status", status},
                 {"statusText", phrase ? phrase : ""},
                 {"url", r->url},
                 {"headers", header_pairs(soup_message_get_response_headers(msg))}};
    // Emptied before the call, so that a read started from within the reply can store its own.
    auto reply = std::exchange(r->pending, std::nullopt);
    (*reply)(std::move(head));
  }

  void redirect(const RequestPtr& r, unsigned status, const char* location) {
    if (++r->redirects > kMaxRedirects) return finish(r, "too many redirects: " + r->url);
    // Location may be relative: "../b" seen from the path /x/y/z leads to /x/b.
    UriPtr next(g_uri_parse_relative(r->uri.get(), location, kUriFlags, nullptr));
    if (!next) return finish(r, "invalid url: " + std::string(location));
    // The scope check gets the resolved absolute URL, not the text of the Location header.
    const std::string next_url = GOwned<char>(g_uri_to_string(next.get())).get();
    UriPtr checked;
    if (auto failure = check(next_url, checked)) return finish(r, *failure);

    // As browsers do: 303 turns everything but HEAD into GET, and so do 301
    // and 302 for POST; the body goes with the method.
    if ((status == 303 && r->method != "HEAD") || ((status == 301 || status == 302) && r->method == "POST")) {
      r->method = "GET";
      r->body.reset();
      std::erase_if(r->headers, [](const auto& h) { return is_body_header(h.first); });
    }
    // Compared before r->uri is replaced. A move from http to https on the same host counts as
    // another origin, since scheme and port differ. Headers dropped here stay dropped, even if a
    // later hop returns to the first origin.
    if (!(origin_of(r->uri.get()) == origin_of(checked.get())))
      std::erase_if(r->headers, [](const auto& h) { return !carries_no_credential(h.first); });
    r->url = next_url;
    r->uri = std::move(checked);
    send_hop(r);
  }

  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    GOwned<GError> error;
    GOwned<GBytes> bytes(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, out(error)));
    auto impl = p->impl.lock();
    const RequestPtr& r = p->req;
    if (!impl || r->stage != Stage::Reading) return;
    if (!bytes) return impl->finish(r, error_text(error.get()));

    gsize size = 0;
    auto* data_ptr = static_cast<const uint8_t*>(g_bytes_get_data(bytes.get(), &size));
    // An empty chunk is the end of the body. The reply is taken out first because finish() without
    // a failure would discard it. The id is unknown afterwards, so a further read fails.
    if (size == 0) {
      auto reply = std::exchange(r->pending, std::nullopt);
      impl->finish(r, std::nullopt);
      (*reply)(Json{{"done", true}});
      return;
    }
    // The bytes are copied into the answer, as the GBytes is released when this callback returns.
    Json chunk = {{"done", false}, {"data", Json::binary(std::vector<uint8_t>(data_ptr, data_ptr + size))}};
    // Open again before the reply, which may ask for the next chunk straight away.
    r->stage = Stage::Open;
    auto reply = std::exchange(r->pending, std::nullopt);
    (*reply)(std::move(chunk));
  }
};

FetchService::FetchService(UrlCheck allowed) : impl_(std::make_shared<Impl>(std::move(allowed))) {}

FetchService::~FetchService() = default;

// Only validates and registers; nothing goes over the network yet. Every failure returns before an
// id is assigned, so a refused request leaves nothing in the map.
void FetchService::fetch(const Json& args, Reply reply) {
  if (!args.is_object()) return reply(Failure{"fetch: arguments must be an object"});
  auto url_it = args.find("url");
  if (url_it == args.end() || !url_it->is_string()) return reply(Failure{"fetch: url must be text"});

  auto r = std::make_shared<Request>();
  r->url = url_it->get<std::string>();
  r->method = "GET";
  if (auto m = args.find("method"); m != args.end() && !m->is_null()) {
    if (!m->is_string() || !is_token(m->get<std::string>()))
      return reply(Failure{"fetch: method must be an HTTP method name"});
    r->method = m->get<std::string>();
  }

  // Takes a list of pairs, which can repeat a name, or an object, which cannot.
  if (auto h = args.find("headers"); h != args.end() && !h->is_null()) {
    Headers headers;
    if (h->is_array()) {
      for (const auto& pair : *h) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
          return reply(Failure{"fetch: headers must be [name, value] pairs of text"});
        headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
      }
    } else if (h->is_object()) {
      for (const auto& [name, value] : h->items()) {
        if (!value.is_string()) return reply(Failure{"fetch: header values must be text"});
        headers.emplace_back(name, value.get<std::string>());
      }
    } else {
      return reply(Failure{"fetch: headers must be [name, value] pairs of text"});
    }
    for (const auto& [name, value] : headers) {
      // The value is not echoed: it may be a key.
      if (!is_token(name) || !is_header_value(value)) return reply(Failure{"fetch: invalid header: " + name});
      // A managed header is left out silently, but only after the check above, so a malformed one
      // still fails the call.
      if (!is_managed(name)) r->headers.emplace_back(name, value);
    }
  }

  // Null or absent means no body, while empty text gives an empty one. g_bytes_new copies, since
  // `args` is only borrowed.
  if (auto b = args.find("body"); b != args.end() && !b->is_null()) {
    if (b->is_binary()) {
      const auto& bin = b->get_binary();
      r->body.reset(g_bytes_new(bin.data(), bin.size()));
    } else if (b->is_string()) {
      const auto& s = b->get_ref<const std::string&>();
      r->body.reset(g_bytes_new(s.data(), s.size()));
    } else {
      return reply(Failure{"fetch: body must be bytes, text or null"});
    }
  }

  // On success this also fills r->uri, which send_hop needs.
  if (auto failure = impl_->check(r->url, r->uri)) return reply(Failure{*failure});
  r->id = impl_->next_id++;
  // Registered before the reply, which may send the request immediately.
  impl_->requests.emplace(r->id, r);
  reply(Json(r->id));
}

void FetchService::fetch_send(const Json& args, Reply reply) {
  std::string error;
  RequestPtr r = impl_->find(args, error);
  if (!r) return reply(Failure{error});
  if (r->stage != Stage::Ready) return reply(Failure{"request already sent: " + std::to_string(r->id)});
  r->stage = Stage::Sending;
  // Stored before send_hop, which can fail on the spot and then answers through finish(), using
  // this pending reply.
  r->pending = std::move(reply);
  impl_->send_hop(r);
}

void FetchService::fetch_read_body(const Json& args, Reply reply) {
  std::string error;
  RequestPtr r = impl_->find(args, error);
  if (!r) return reply(Failure{error});
  // One read at a time, because a request has room for a single pending reply.
  if (r->stage == Stage::Reading) return reply(Failure{"a body read is already pending: " + std::to_string(r->id)});
  if (r->stage != Stage::Open) return reply(Failure{"no response yet: " + std::to_string(r->id)});
  r->stage = Stage::Reading;
  r->pending = std::move(reply);
  g_input_stream_read_bytes_async(r->stream.get(), kChunkSize, G_PRIORITY_DEFAULT, r->cancellable.get(), &Impl::on_read,
                                  new Impl::Pending{impl_, r});
}

void FetchService::fetch_cancel(const Json& args, Reply reply) {
  auto rid = request_id(args);
  if (!rid) return reply(Failure{"fetch: rid must be a request id"});
  if (auto it = impl_->requests.find(*rid); it != impl_->requests.end()) {
    // A copy of the pointer, since finish() erases the map entry it came from. A waiting send or
    // read is answered with the cancellation before this call gets its own answer.
    RequestPtr r = it->second;
    impl_->finish(r, std::string(kCancelled));
  }
  // An unknown id also answers null, so cancelling a request that has just ended is not an error.
  reply(Json(nullptr));
}

// Cancelling the body ends the whole request, since nothing else is left to do with it once the
// response is open.
void FetchService::fetch_cancel_body(const Json& args, Reply reply) { fetch_cancel(args, std::move(reply)); }

// The service stays usable afterwards, and new ids go on from the last one.
void FetchService::cancel_all() { impl_->cancel_all(); }

}  // namespace quillet::http
