#pragma once
// The page's HTTP client: requests are made here, on the native side, over
// libsoup, and their bodies are handed to the page chunk by chunk.
//
// Commands and their shapes (the bridge turns Json::binary_t into Uint8Array):
//   fetch       {method?, url, headers?: [[name, value], ...], body?: bytes|text|null}
//               -> request id (number). Nothing is sent yet.
//   fetch_send  {rid} -> {rid, status, statusText, url, headers: [[name, value], ...]}
//               once the final response's headers are in (redirects are followed here).
//   fetch_read_body {rid} -> {done: false, data: bytes} for the next chunk as soon
//               as it arrives, then {done: true}; the request is forgotten after that.
//   fetch_cancel / fetch_cancel_body {rid} -> null; aborts the request, and a
//               pending send or read fails with "Request cancelled". Unknown ids are
//               accepted, so an abort racing the end of a response is harmless.
//
// Every call must come from the thread that created the service (the GLib main
// thread); each reply is called exactly once on that thread, possibly later.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../../base/result.h"

namespace quillet::http {

class FetchService {
 public:
  using Reply = std::function<void(CommandResult)>;
  using UrlCheck = std::function<bool(const std::string& url)>;  // true = url allowed by the scope

  explicit FetchService(UrlCheck allowed);
  ~FetchService();
  FetchService(const FetchService&) = delete;
  FetchService& operator=(const FetchService&) = delete;

  void fetch(const Json& args, Reply reply);
  void fetch_send(const Json& args, Reply reply);
  void fetch_read_body(const Json& args, Reply reply);
  void fetch_cancel(const Json& args, Reply reply);
  void fetch_cancel_body(const Json& args, Reply reply);
  // Ends every request, as cancelling each would: the page that made them is gone.
  void cancel_all();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace quillet::http
