#pragma once
// The two threads of work: the main loop (everything GTK/WebKit) and a small
// pool for long commands.
#include <functional>

namespace quillet::framework {

// Runs `task` on the main loop (later, even when called from the main thread).
void post_to_main(std::function<void()> task);

bool on_main_thread();

// Runs `task` on the worker pool, detached; the pool starts on first use.
void run_on_worker(std::function<void()> task);

}  // namespace quillet::framework
