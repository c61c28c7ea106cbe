#pragma once
// Starting programs: always directly with an argument vector (never through a
// shell), with a clean signal state and no inherited descriptors beyond 0-2.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::platform {

struct ExitStatus {
  bool signaled = false;
  int code = 0;  // exit code, or the signal number when signaled
  bool success() const { return !signaled && code == 0; }
};

struct Captured {
  ExitStatus status;
  bool timed_out = false;  // stopped at the time limit (status is then the kill)
  std::string out;  // standard output, unless redirected to stdout_fd
  std::string err;  // standard error
};

struct RunOptions {
  // When >= 0, the child's standard output goes to this descriptor instead of
  // being captured.
  int stdout_fd = -1;
  // When set, the child runs in a process group of its own, and the group is
  // killed once the limit has passed.
  std::optional<std::chrono::seconds> time_limit;
  // Variables set for the child over the host's own environment, which it
  // otherwise inherits whole.
  std::vector<std::pair<std::string, std::string>> env;
};

// Runs argv[0] (searched on PATH when it holds no slash) with standard input from
// /dev/null, reads its standard output and error together until both close, and
// waits for it. Returns 0, or the errno why it could not be started.
int run_captured(const std::vector<std::string>& argv, Captured& result, const RunOptions& options = {});

// "terminated by signal N (name)", for a child that died by a signal.
std::string signal_text(int signal);

// Why a run failed, in the program's words: its standard error, trimmed, or
// the signal that ended it; empty when it said nothing.
std::string failure_detail(const Captured& run);

}  // namespace quillet::platform
