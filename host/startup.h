#pragma once
// The host's start-up: the command sets and the dispatcher wired into the
// framework's application, the application context built on a start-up thread,
// and the window's event loop until the app ends.
#include <functional>

namespace quillet {

// Runs `body` on a thread of its own with an 8 MiB stack and waits for it.
// False when the thread cannot be created.
bool run_on_startup_thread(const std::function<void()>& body);

// The process's entry; the exit status.
int app_main(int argc, char** argv);

}  // namespace quillet
