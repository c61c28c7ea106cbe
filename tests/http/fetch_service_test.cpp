/*
 * Drives the fetch commands end to end against a real HTTP server that shares the test's thread
 * and default main context, so replies that depend on the network come only while that context is
 * iterated. A test registers a handler for a path, then walks one request through its stages:
 * fetch answers a request id, fetch_send answers status and headers, and fetch_read_body is
 * repeated until it answers done. Replies land in Slots, which tests either wait on at once or
 * keep pending while they cancel or destroy something. The fixture's scope callback refuses URLs
 * containing "blocked" and records what it was asked.
 */
#include "framework/http/fetch_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib/gstdio.h>

#include "loopback_server.h"

namespace quillet::http {
namespace {

using testing::ChunkedResponse;
using testing::LoopbackServer;
using testing::run_until;
using ::testing::HasSubstr;

using Command = void (FetchService::*)(const Json&, FetchService::Reply);

// A reply slot that notices a second call.
struct Slot {
  // Held through a shared_ptr because the reply closure keeps its own reference: a Slot can be
  // returned by value and still see the result, and a reply that arrives after the Slot is gone
  // writes to live memory.
  std::shared_ptr<std::optional<CommandResult>> value = std::make_shared<std::optional<CommandResult>>();
  FetchService::Reply reply() {
    return [v = value](CommandResult r) {
      // ADD_FAILURE does not stop execution, so a second reply marks the test failed and still
      // replaces the first result.
      if (v->has_value()) ADD_FAILURE() << "reply called twice";
      *v = std::move(r);
    };
  }
  bool done() const { return value->has_value(); }
  // Requires done(): dereferencing an empty optional is undefined, which is why tests ASSERT
  // done() before looking at the result.
  const CommandResult& result() const { return **value; }
};

std::string text_of(const Json& data) {
  // get_binary accepts only a binary value, so a chunk delivered as JSON text throws here. Copying
  // by iterators keeps embedded zero bytes.
  const auto& bin = data.get_binary();
  return std::string(bin.begin(), bin.end());
}

Json rid_args(uint64_t rid) { return Json{{"rid", rid}}; }

class FetchServiceTest : public ::testing::Test {
 protected:
  LoopbackServer server;
  std::vector<std::string> checked;  // every URL the scope was asked about
  // Must stay the last member. Its callback uses `checked` through `this`, so that vector has to
  // be constructed earlier and destroyed later; the server likewise outlives the service that
  // talks to it.
  std::unique_ptr<FetchService> service = make_service();

  std::unique_ptr<FetchService> make_service() {
    return std::make_unique<FetchService>([this](const std::string& url) {
      // Recorded before the verdict, so refused URLs show up in `checked` too.
      checked.push_back(url);
      return url.find("blocked") == std::string::npos;
    });
  }

  // Issues the command without iterating the main loop, so a test can act while the reply is still
  // outstanding. The Slot may already be done if the command answered synchronously.
  Slot start(Command cmd, const Json& args) {
    Slot slot;
    ((*service).*cmd)(args, slot.reply());
    return slot;
  }

  CommandResult call(Command cmd, const Json& args) {
    // Waits up to run_until's default guard of 10000 ms. On a timeout the test is marked failed
    // and the caller gets a Failure, so it can inspect the result without touching an empty Slot.
    Slot slot = start(cmd, args);
    EXPECT_TRUE(run_until([&] { return slot.done(); })) << "no reply";
    return slot.done() ? slot.result() : CommandResult(Failure{"<no reply>"});
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed fetch
  // yields 0, and r.error() is evaluated only when the expectation fails.
  uint64_t make_request(const Json& args) {
    CommandResult r = call(&FetchService::fetch, args);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value().get<uint64_t>() : 0;
  }

  // fetch + fetch_send; the answer of fetch_send.
  CommandResult open(const Json& args, uint64_t* rid_out = nullptr) {
    uint64_t rid = make_request(args);
    // Stored before the send, so the caller knows the id even when fetch_send fails.
    if (rid_out) *rid_out = rid;
    return call(&FetchService::fetch_send, rid_args(rid));
  }

  // Reads chunks until `want` bytes have come (or the body ended).
  std::string read(uint64_t rid, size_t want) {
    std::string got;
    // One chunk may hold less than `want`, so chunks are collected. The last one is appended
    // whole, so the result can be longer than `want`. Asking for more than the server has released
    // leaves a read pending until the guard expires.
    while (got.size() < want) {
      CommandResult r = call(&FetchService::fetch_read_body, rid_args(rid));
      if (!r.ok()) {
        ADD_FAILURE() << r.error();
        break;
      }
      if (r.value()["done"].get<bool>()) break;
      got += text_of(r.value()["data"]);
    }
    return got;
  }

  bool at_end(uint64_t rid) {
    CommandResult r = call(&FetchService::fetch_read_body, rid_args(rid));
    // Compares the entire object: the final answer has to be exactly {"done": true}, with no data
    // beside it.
    return r.ok() && r.value() == Json{{"done", true}};
  }

  // Returns only at the end of the body or on an error. Against a stream the server keeps open,
  // the inner call would run into its guard, so those tests use read() with a byte count.
  std::string read_all(uint64_t rid) {
    std::string got;
    for (;;) {
      CommandResult r = call(&FetchService::fetch_read_body, rid_args(rid));
      if (!r.ok()) {
        ADD_FAILURE() << r.error();
        return got;
      }
      if (r.value()["done"].get<bool>()) return got;
      got += text_of(r.value()["data"]);
    }
  }

  void redirect(const std::string& from, unsigned status, const std::string& to) {
    // Captures by value because the handler runs later, when `from` and `to` may no longer exist.
    // Redirecting the same path again replaces the earlier handler, which the table-driven tests
    // rely on.
    server.on(from, [status, to](SoupServerMessage* msg) { soup_server_message_set_redirect(msg, status, to.c_str()); });
  }
};

TEST_F(FetchServiceTest, BodyChunksArriveWhileTheResponseIsStillOpen) {
  std::unique_ptr<ChunkedResponse> stream;
  server.on("/events", [&](SoupServerMessage* msg) {
    stream = std::make_unique<ChunkedResponse>(msg);
    stream->send("data: one\n\n");
  });
  uint64_t rid = 0;
  CommandResult head = open({{"url", server.url("/events")}}, &rid);
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(head.value()["status"], 200);

  // "data: one\n\n" is 11 bytes: 6 for "data: ", 3 for "one" and 2 newlines. The count matches
  // what was sent, so read() stops without starting a read that would hang.
  EXPECT_EQ(read(rid, 11), "data: one\n\n");
  // Proves the chunk was handed over while the response was open. A service that buffered the body
  // until its end would have timed out in the read above.
  EXPECT_FALSE(stream->finished());
  stream->send("data: two\n\n");
  EXPECT_EQ(read(rid, 11), "data: two\n\n");
  EXPECT_FALSE(stream->finished());
  stream->end();
  EXPECT_TRUE(at_end(rid));

  // Once the body has ended the request is forgotten.
  CommandResult again = call(&FetchService::fetch_read_body, rid_args(rid));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "invalid request id: " + std::to_string(rid));
}

TEST_F(FetchServiceTest, SendsMethodHeadersAndBinaryBodyAndAnswersTheHead) {
  server.on("/api", [](SoupServerMessage* msg) {
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "X-Reply", "a");
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "X-Reply", "b");
    soup_server_message_set_status(msg, 201, "Made It");
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, "{\"ok\":1}", 8);
  });
  // Bytes that text handling would damage: 0x00 ends a C string, while 0xff and 0x80 are not valid
  // UTF-8 here.
  const std::vector<uint8_t> body = {0x00, 0xff, 0x7b, 0x0a, 0x80};
  uint64_t rid = 0;
  CommandResult head = open({{"method", "POST"},
                             {"url", server.url("/api?q=1")},
                             {"headers", {{"Content-Type", "application/octet-stream"}, {"X-Trace", "t1"}}},
                             {"body", Json::binary(body)}},
                            &rid);
  ASSERT_TRUE(head.ok()) << head.error();
  const Json& h = head.value();
  EXPECT_EQ(h["rid"], rid);
  EXPECT_EQ(h["status"], 201);
  EXPECT_EQ(h["statusText"], "Made It");
  EXPECT_EQ(h["url"], server.url("/api?q=1"));
  std::vector<std::string> replies;
  // Headers are answered as a list of [name, value] pairs; an object keyed by name could not hold
  // both X-Reply values.
  for (const auto& pair : h["headers"])
    if (pair[0] == "X-Reply") replies.push_back(pair[1]);
  EXPECT_EQ(replies, (std::vector<std::string>{"a", "b"}));  // repeated headers stay separate
  EXPECT_EQ(read_all(rid), "{\"ok\":1}");

  EXPECT_EQ(server.last_method("/api"), "POST");
  EXPECT_EQ(server.last_body("/api"), std::string(body.begin(), body.end()));
  auto seen = server.last_headers("/api");
  EXPECT_EQ(seen["content-type"], "application/octet-stream");
  EXPECT_EQ(seen["x-trace"], "t1");
  // Exactly one entry: without a redirect the scope is consulted once for the whole request, not
  // again by fetch_send or the reads.
  EXPECT_EQ(checked, std::vector<std::string>{server.url("/api?q=1")});
}

TEST_F(FetchServiceTest, ABodyReadToItsEndLeavesTheConnectionForTheNextRequest) {
  server.on("/a", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "first"); });
  server.on("/b", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "second"); });
  uint64_t rid = 0;
  ASSERT_TRUE(open({{"url", server.url("/a")}}, &rid).ok());
  // Draining the first body is the precondition under test: only a response that was fully read
  // leaves its connection reusable.
  EXPECT_EQ(read_all(rid), "first");
  ASSERT_TRUE(open({{"url", server.url("/b")}}, &rid).ok());
  EXPECT_EQ(read_all(rid), "second");
  // client_port gives 0 for a path never requested, so this rules out two zeros passing as equal
  // ports below.
  EXPECT_NE(server.client_port("/a"), 0);
  EXPECT_EQ(server.client_port("/a"), server.client_port("/b"));
}

TEST_F(FetchServiceTest, RefusesUrlsOutsideTheScopeBeforeSending) {
  const std::string port = std::to_string(server.port());
  // The scope callback objects only to the first URL. The ftp URL and the one with user info do
  // not contain "blocked", so the service has to refuse them itself. In the third, everything
  // between "//" and "@" is user info and the real host is evil.test.
  struct Case {
    std::string url, error;
  } cases[] = {
      {"http://127.0.0.1:" + port + "/blocked", "url not allowed on the configured scope: http://127.0.0.1:" + port + "/blocked"},
      {"ftp://127.0.0.1/x", "url not allowed on the configured scope: ftp://127.0.0.1/x"},
      {"http://127.0.0.1:" + port + "@evil.test/", "url not allowed on the configured scope: http://127.0.0.1:" + port + "@evil.test/"},
      {"not a url", "invalid url: not a url"},
  };
  for (const auto& c : cases) {
    CommandResult r = call(&FetchService::fetch, {{"url", c.url}});
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_EQ(r.error(), c.error);
  }
  // The refusal comes from fetch itself, so no request may have reached the server.
  EXPECT_EQ(server.hits("/blocked"), 0);
}

TEST_F(FetchServiceTest, FollowsRedirectsCheckingEveryHop) {
  redirect("/hop", 302, "/final");
  server.on("/final", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "landed"); });
  uint64_t rid = 0;
  CommandResult head = open({{"url", server.url("/hop")}}, &rid);
  ASSERT_TRUE(head.ok()) << head.error();
  // The head reports the URL that finally answered, not the one requested.
  EXPECT_EQ(head.value()["url"], server.url("/final"));
  EXPECT_EQ(read_all(rid), "landed");
  // Checks both the order and the absence of extra calls, so it has to precede the further
  // requests below, which add their own entries.
  EXPECT_EQ(checked, (std::vector<std::string>{server.url("/hop"), server.url("/final")}));

  redirect("/out", 302, server.url("/blocked"));
  CommandResult refused = open({{"url", server.url("/out")}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "url not allowed on the configured scope: " + server.url("/blocked"));
  EXPECT_EQ(server.hits("/blocked"), 0);

  // Redirects to itself, so only a limit inside the service can end this request.
  redirect("/loop", 302, "/loop");
  CommandResult looping = open({{"url", server.url("/loop")}});
  ASSERT_FALSE(looping.ok());
  EXPECT_EQ(looping.error(), "too many redirects: " + server.url("/loop"));
}

// Only headers known to carry no credential go on to another origin; any
// other, whatever its name, may hold one.
TEST_F(FetchServiceTest, OnlyHarmlessHeadersFollowARedirectToAnotherOrigin) {
  server.on("/seen", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "ok"); });
  // Names are given in mixed case, while the lists below are lower case because the server stores
  // header names lower-cased.
  const Json headers = {{"Authorization", "Bearer secret"}, {"Cookie", "s=1"},     {"Proxy-Authorization", "Basic x"},
                        {"x-api-key", "k1"},              {"X-Auth", "a1"},        {"X-Trace", "t"},
                        {"Accept", "text/event-stream"},  {"Accept-Language", "cs"}, {"Content-Type", "application/json"}};
  const std::vector<std::string> harmless = {"accept", "accept-language", "content-type"};
  const std::vector<std::string> others = {"authorization", "cookie", "proxy-authorization", "x-api-key", "x-auth",
                                           "x-trace"};
  // Both targets reach the same server and port and differ only in host name. That alone makes
  // another origin, and it lets one handler record the headers for both cases.
  struct Case {
    std::string target;
    bool same_origin;
  } cases[] = {
      {server.url("/seen"), true},               // same host and port
      {server.url("/seen", "localhost"), false},  // another host name
  };
  for (const auto& c : cases) {
    redirect("/jump", 307, c.target);
    uint64_t rid = 0;
    CommandResult head = open({{"url", server.url("/jump")}, {"headers", headers}}, &rid);
    ASSERT_TRUE(head.ok()) << head.error();
    EXPECT_EQ(read_all(rid), "ok");
    auto seen = server.last_headers("/seen");
    for (const auto& name : harmless) EXPECT_EQ(seen.count(name), 1u) << name << " after a redirect to " << c.target;
    for (const auto& name : others)
      EXPECT_EQ(seen.count(name) == 1, c.same_origin) << name << " after a redirect to " << c.target;
  }
}

TEST_F(FetchServiceTest, RedirectStatusDecidesWhetherMethodAndBodySurvive) {
  server.on("/target", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "ok"); });
  // 301, 302 and 303 turn a POST into a bodiless GET, and 303 does so for PUT as well; 307 and 308
  // repeat method and body. For {303, "PUT", "GET", false} the target must see GET, an empty body
  // and no Content-Type.
  struct Case {
    unsigned status;
    std::string method, method_after;
    bool body_kept;
  } cases[] = {
      {303, "POST", "GET", false}, {302, "POST", "GET", false}, {301, "POST", "GET", false},
      {307, "POST", "POST", true}, {308, "PUT", "PUT", true},   {303, "PUT", "GET", false},
  };
  for (const auto& c : cases) {
    redirect("/moved", c.status, "/target");
    uint64_t rid = 0;
    CommandResult head = open({{"method", c.method},
                               {"url", server.url("/moved")},
                               {"headers", {{"Content-Type", "text/plain"}}},
                               {"body", "payload"}},
                              &rid);
    ASSERT_TRUE(head.ok()) << head.error();
    read_all(rid);
    EXPECT_EQ(server.last_method("/target"), c.method_after) << c.status << " " << c.method;
    EXPECT_EQ(server.last_body("/target"), c.body_kept ? "payload" : "") << c.status << " " << c.method;
    // Content-Type describes the body, so it has to disappear together with it.
    EXPECT_EQ(server.last_headers("/target").count("content-type") == 1, c.body_kept) << c.status;
  }
}

TEST_F(FetchServiceTest, CancelEndsAPendingSendAndForgetsTheRequest) {
  std::vector<SoupServerMessage*> held;
  server.on("/hang", [&](SoupServerMessage* msg) {
    // Pausing keeps the server from answering when the handler returns, so fetch_send stays
    // pending.
    soup_server_message_pause(msg);
    held.push_back(msg);
  });
  uint64_t rid = make_request({{"url", server.url("/hang")}});
  Slot send = start(&FetchService::fetch_send, rid_args(rid));
  // Waits until the request has really arrived; otherwise the cancel could hit a send that had not
  // reached the server yet.
  ASSERT_TRUE(run_until([&] { return !held.empty(); }));
  EXPECT_FALSE(send.done());

  CommandResult cancelled = call(&FetchService::fetch_cancel, rid_args(rid));
  EXPECT_TRUE(cancelled.ok());
  // Not waited for: the pending send must be answered by the time the cancel has replied.
  ASSERT_TRUE(send.done());
  ASSERT_FALSE(send.result().ok());
  EXPECT_EQ(send.result().error(), "Request cancelled");

  CommandResult after = call(&FetchService::fetch_send, rid_args(rid));
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error(), "invalid request id: " + std::to_string(rid));
  // Cancelling again, as an abort racing the end would, is harmless.
  EXPECT_TRUE(call(&FetchService::fetch_cancel, rid_args(rid)).ok());
}

TEST_F(FetchServiceTest, CancelBodyEndsAPendingReadAndDropsTheConnection) {
  std::unique_ptr<ChunkedResponse> stream;
  server.on("/events", [&](SoupServerMessage* msg) {
    stream = std::make_unique<ChunkedResponse>(msg);
    stream->send("first");
  });
  uint64_t rid = 0;
  ASSERT_TRUE(open({{"url", server.url("/events")}}, &rid).ok());
  // Takes the only chunk released so far, so the next read finds nothing and stays pending.
  EXPECT_EQ(read(rid, 5), "first");

  Slot pending = start(&FetchService::fetch_read_body, rid_args(rid));
  // A second concurrent read is refused, not queued, and must leave the first one pending.
  CommandResult second = call(&FetchService::fetch_read_body, rid_args(rid));
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "a body read is already pending: " + std::to_string(rid));

  // Establishes that the connection was still open, so that its loss below can be put down to the
  // cancel.
  EXPECT_FALSE(stream->client_gone());
  EXPECT_TRUE(call(&FetchService::fetch_cancel_body, rid_args(rid)).ok());
  ASSERT_TRUE(pending.done());
  ASSERT_FALSE(pending.result().ok());
  EXPECT_EQ(pending.result().error(), "Request cancelled");

  // The connection is dropped although the server had not finished the response.
  EXPECT_FALSE(stream->finished());
  // The close reaches the server's socket with some delay, so it is polled for while the loop
  // runs.
  EXPECT_TRUE(run_until([&] { return stream->client_gone(); }));
}

TEST_F(FetchServiceTest, CancelAllEndsEveryRequestOfTheGonePage) {
  std::unique_ptr<ChunkedResponse> stream;
  server.on("/events", [&](SoupServerMessage* msg) {
    stream = std::make_unique<ChunkedResponse>(msg);
    stream->send("first");
  });
  uint64_t reading = 0;
  ASSERT_TRUE(open({{"url", server.url("/events")}}, &reading).ok());
  EXPECT_EQ(read(reading, 5), "first");
  Slot pending = start(&FetchService::fetch_read_body, rid_args(reading));
  // Only fetch was called for this one, so cancel_all is tested on a request being read and on one
  // never sent.
  const uint64_t unsent = make_request({{"url", server.url("/events")}});

  service->cancel_all();
  // No loop iteration lies between cancel_all and this check, so pending replies must be delivered
  // before cancel_all returns.
  ASSERT_TRUE(pending.done());
  EXPECT_EQ(pending.result().error(), "Request cancelled");
  for (uint64_t rid : {reading, unsent})
    EXPECT_EQ(call(&FetchService::fetch_send, rid_args(rid)).error(), "invalid request id: " + std::to_string(rid));
  EXPECT_TRUE(run_until([&] { return stream->client_gone(); }));
}

TEST_F(FetchServiceTest, ArgumentAndStateErrorsHaveClearTexts) {
  server.on("/ok", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "ok"); });
  const std::string url = server.url("/ok");
  // Each row is one malformed argument or unknown id with its exact message. A line break inside a
  // header value would start a header line of its own, so the whole header is rejected, and the
  // message names X-A without quoting the value. A rid given as the text "1" is refused rather
  // than converted.
  struct Case {
    Command cmd;
    Json args;
    std::string error;
  } cases[] = {
      {&FetchService::fetch, Json::object(), "fetch: url must be text"},
      {&FetchService::fetch, {{"url", 5}}, "fetch: url must be text"},
      {&FetchService::fetch, {{"url", url}, {"method", "GE T"}}, "fetch: method must be an HTTP method name"},
      {&FetchService::fetch, {{"url", url}, {"headers", {{"X-A", "a\r\nInjected: 1"}}}}, "fetch: invalid header: X-A"},
      {&FetchService::fetch, {{"url", url}, {"headers", Json::array({Json::array({"X-A"})})}},
       "fetch: headers must be [name, value] pairs of text"},
      {&FetchService::fetch, {{"url", url}, {"body", 5}}, "fetch: body must be bytes, text or null"},
      {&FetchService::fetch_send, Json::object(), "fetch: rid must be a request id"},
      {&FetchService::fetch_send, rid_args(999), "invalid request id: 999"},
      {&FetchService::fetch_read_body, rid_args(999), "invalid request id: 999"},
      {&FetchService::fetch_cancel, {{"rid", "1"}}, "fetch: rid must be a request id"},
  };
  for (const auto& c : cases) {
    CommandResult r = call(c.cmd, c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error(), c.error) << c.args.dump();
  }

  uint64_t rid = make_request({{"url", url}});
  // The id is valid here but no head has arrived, which is a different error from an unknown id.
  CommandResult early = call(&FetchService::fetch_read_body, rid_args(rid));
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error(), "no response yet: " + std::to_string(rid));
  ASSERT_TRUE(call(&FetchService::fetch_send, rid_args(rid)).ok());
  // The body is still unread, so the service still knows the id and can tell a repeated send from
  // an invalid request.
  CommandResult twice = call(&FetchService::fetch_send, rid_args(rid));
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error(), "request already sent: " + std::to_string(rid));
}

TEST_F(FetchServiceTest, NetworkFailureGivesTheSystemText) {
  std::string url;
  {
    LoopbackServer gone;  // a port on which nothing listens any more
    url = gone.url("/x");
  }
  CommandResult r = open({{"url", url}});
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error(), HasSubstr("Connection refused"));
}

TEST_F(FetchServiceTest, DestroyingTheServiceAnswersPendingCalls) {
  std::vector<SoupServerMessage*> held;
  server.on("/hang", [&](SoupServerMessage* msg) {
    soup_server_message_pause(msg);
    held.push_back(msg);
  });
  uint64_t rid = make_request({{"url", server.url("/hang")}});
  Slot send = start(&FetchService::fetch_send, rid_args(rid));
  ASSERT_TRUE(run_until([&] { return !held.empty(); }));
  // Destruction has to answer the pending send itself, since the loop does not run before the next
  // check.
  service.reset();
  ASSERT_TRUE(send.done());
  EXPECT_EQ(send.result().error(), "Request cancelled");
  // FALSE makes each iteration non-blocking, so this ends as soon as no source is ready.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }  // late callbacks of the aborted session must find nothing to touch
}

// A certificate no trusted authority signed is refused: verification is on.
TEST_F(FetchServiceTest, RefusesAnUntrustedCertificate) {
  gchar* dir = g_dir_make_tmp("quillet-tls-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  const std::string key = std::string(dir) + "/key.pem", cert = std::string(dir) + "/cert.pem";
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
  ASSERT_NE(certificate, nullptr) << error->message;
  {
    LoopbackServer tls(certificate);
    tls.on("/secret", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "should not be read"); });
    CommandResult r = open({{"url", tls.url("/secret")}});
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error(), HasSubstr("certificate"));
    // The handshake must fail before any request is sent, so the handler's path is never counted.
    EXPECT_EQ(tls.hits("/secret"), 0);
  }
  g_object_unref(certificate);
  // The files go first because g_rmdir removes only an empty directory.
  for (const auto& f : {key, cert}) g_remove(f.c_str());
  g_rmdir(dir);
  g_free(dir);
}

// Plain HTTP to another host goes through http_proxy; loopback never does.
TEST_F(FetchServiceTest, UsesTheProxyFromTheEnvironmentExceptForLoopback) {
  LoopbackServer proxy;
  // "*" is the server's fallback for paths without a handler, so the proxy answers whatever it is
  // asked for.
  proxy.on("*", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "via proxy"); });
  server.on("/direct", [](SoupServerMessage* msg) { LoopbackServer::respond(msg, 200, "direct"); });
  setenv("http_proxy", proxy.url("").c_str(), 1);
  setenv("no_proxy", "", 1);
  // The service must be built while the variables are set. They are removed right afterwards, so
  // later tests do not inherit them, and the requests below show that the service keeps what it
  // read.
  service = make_service();
  unsetenv("http_proxy");
  unsetenv("no_proxy");

  uint64_t rid = 0;
  ASSERT_TRUE(open({{"url", "http://model.example/v1/models"}}, &rid).ok());
  EXPECT_EQ(read_all(rid), "via proxy");
  // A proxied plain HTTP request names the target host in its request line, which is how the proxy
  // sees model.example.
  EXPECT_EQ(proxy.last_host(), "model.example");

  for (const std::string& host : {"127.0.0.1", "localhost"}) {
    CommandResult head = open({{"url", server.url("/direct", host)}}, &rid);
    ASSERT_TRUE(head.ok()) << head.error();
    EXPECT_EQ(read_all(rid), "direct") << host;
  }
  // The server counts hits by path before it chooses a handler, so even a request answered by "*"
  // would show here.
  EXPECT_EQ(proxy.hits("/direct"), 0);
}

}  // namespace
}  // namespace quillet::http
