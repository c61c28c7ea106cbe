#pragma once
// Starting programs: always directly with an argument vector (never through a
// shell), with a clean signal state and no inherited descriptors beyond 0-2.
#include <string>
#include <vector>

namespace quillet::platform {

struct ExitStatus {
  bool signaled = false;
  int code = 0;  // exit code, or the signal number when signaled
  bool success() const { return !signaled && code == 0; }
};

struct Captured {
  ExitStatus status;
  std::string out;  // standard output, unless redirected to stdout_fd
  std::string err;  // standard error
};

struct RunOptions {
  // When >= 0, the child's standard output goes to this descriptor instead of
  // being captured.
  int stdout_fd = -1;
};

// Runs argv[0] (searched on PATH when it holds no slash) with standard input from
// /dev/null, reads its standard output and error together until both close, and
// waits for it. Returns 0, or the errno why it could not be started.
int run_captured(const std::vector<std::string>& argv, Captured& result, const RunOptions& options = {});

// Starts argv[0] with the host's standard handles and returns at once; a
// background thread reaps the child. Returns 0, or the errno why it could not start.
int spawn_detached(const std::vector<std::string>& argv);

// "terminated by signal N (name)", for a child that died by a signal.
std::string signal_text(int signal);

}  // namespace quillet::platform
