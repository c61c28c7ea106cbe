#pragma once
// The host's start-up: the command sets and the dispatcher wired into the
// framework's application, the application context built from the compiled-in
// configuration on a start-up thread, and the window's event loop until the
// app ends.
#include <functional>
#include <vector>

#include "framework/app.h"
#include "framework/command_sets.h"

namespace quillet {

// The app as the framework is to show it: name, origin, window, content
// policy and grants, from config/.
framework::AppSettings app_settings();

// The command sets the app registers, in their order; the framework adds its
// core sets (path, event, window) to them.
std::vector<framework::CommandSet> app_command_sets();

// Runs `body` on a thread of its own with an 8 MiB stack and waits for it.
// False when the thread cannot be created.
bool run_on_startup_thread(const std::function<void()>& body);

// The process's entry; the exit status.
int app_main(int argc, char** argv);

}  // namespace quillet
