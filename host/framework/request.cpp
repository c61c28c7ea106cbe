/*
 * Brings one command result to its sink on the main thread, directly or by posting. Copies of a
 * reply share one state whose atomic flag admits a single answer, and the last copy's end sends a
 * failure if none came.
 */
#include "request.h"

#include <atomic>

#include "main_loop.h"

namespace quillet::framework {

struct Reply::State {
  Sink sink;
  std::atomic<bool> answered{false};
  ~State() {
    if (!answered.exchange(true) && sink) {
      auto s = std::move(sink);
      auto answer = [s] { s(Failure{"request dropped without an answer"}); };
      if (on_main_thread()) answer(); else post_to_main(answer);
    }
  }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::operator()(CommandResult result) const {
  if (!state_ || state_->answered.exchange(true)) return;
  if (on_main_thread()) {
    state_->sink(std::move(result));
    return;
  }
  // The sink is copied, so the posted answer does not need this reply alive.
  post_to_main([sink = state_->sink, r = std::move(result)]() mutable { sink(std::move(r)); });
}

}  // namespace quillet::framework
