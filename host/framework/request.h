#pragma once
// What a command sees of the bridge: its arguments and a reply that answers the
// page exactly once. Nothing here names GTK or WebKit.
#include <functional>
#include <memory>
#include <string>

#include "../base/result.h"

namespace quillet::framework {

// Answers one request. Callable from any thread (the answer is carried to the
// main loop); only the first call counts. A reply dropped unanswered tells the
// page so instead of leaving its promise pending forever.
class Reply {
 public:
  using Sink = std::function<void(CommandResult)>;  // runs on the main thread
  Reply() = default;
  explicit Reply(Sink sink);
  void operator()(CommandResult result) const;
  explicit operator bool() const { return state_ != nullptr; }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// A request for an application command (a name without the "plugin:" prefix).
struct Request {
  std::string name;
  Json args;
  std::string window;  // label of the calling window
  Reply reply;
};

// Returns false when the name is not one of its commands; the framework then
// answers "Command <name> not found".
using CommandHandler = std::function<bool(Request&)>;

}  // namespace quillet::framework
