/*
 * Runs a program to its end and collects its output and exit status. The spawn setup gathers
 * descriptor actions, signal settings and, for a limited run, a process group, then starts the
 * child. The parent closes its write ends, drains both pipes through poll until they close, and
 * reaps the child. A time limit covers reading and waiting alike and ends in killing the group.
 * The text helpers turn a finished run into a message.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <cstring>
#include <string_view>

#include "../base/unique_fd.h"
#include "text.h"

extern char** environ;

namespace quillet::platform {
namespace {

// Owns the two posix_spawn objects, which need matching init and destroy calls; copying is barred
// so that neither is destroyed twice.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attr_);
    // The child would otherwise inherit the signals blocked in the calling thread.
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attr_, &none);
    // Signals the host ignores or handles must not stay ignored in the child.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2})
      sigaddset(&defaults, sig);
    ::posix_spawnattr_setsigdefault(&attr_, &defaults);
    ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }

  void own_process_group() {
    // The flags are read back first so that the signal flags set by the constructor survive. Group
    // 0 means a new group whose id is the child's pid, which is what the later kill of -pid relies
    // on.
    short flags = 0;
    ::posix_spawnattr_getflags(&attr_, &flags);
    ::posix_spawnattr_setflags(&attr_, flags | POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attr_, 0);
  }

  // Call this last: file actions run in the order they were added, and the one added here closes
  // everything from descriptor 3 up. A dup2 added afterwards would find its source closed. Returns
  // an errno value rather than setting errno.
  int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, pid_t& pid) {
    if (argv.empty()) return EINVAL;
    ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, which outlive the call; the cast only satisfies
    // the C signature.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // An empty list stands for the host's own environment, not for a child without variables.
    if (env.empty()) return ::posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), environ);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    return ::posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), envp.data());
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

// An exit with 3 gives code 3; a death by SIGKILL gives code 9 with signaled set.
ExitStatus exit_status(int status) {
  ExitStatus result;
  if (WIFSIGNALED(status)) {
    result.signaled = true;
    result.code = WTERMSIG(status);
  } else {
    result.code = WEXITSTATUS(status);
  }
  return result;
}

ExitStatus wait_for(pid_t pid) {
  int status = 0;
  // A signal handler may interrupt the wait, which is then simply taken up again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return exit_status(status);
}

// The host's environment with `overrides` in place of variables of the same
// names; empty when there is nothing to change.
std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  if (overrides.empty()) return env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    // An entry without "=" counts as a name in full, since substr then takes the whole text.
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == name; });
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return env;
}

bool make_pipe(UniqueFd& read_end, UniqueFd& write_end) {
  int ends[2];
  // Close-on-exec keeps these ends out of other programs the host starts meanwhile; the dup2
  // copies on 1 and 2 do not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  return true;
}

}  // namespace

// The result is filled only once the child has started; on an error return it keeps its earlier
// content.
int run_captured(const std::vector<std::string>& argv, Captured& result, const RunOptions& options) {
  // Read ends and write ends of the child's standard output and error.
  UniqueFd out_read, out_write, err_read, err_write;
  const bool capture_out = options.stdout_fd < 0;
  if ((capture_out && !make_pipe(out_read, out_write)) || !make_pipe(err_read, err_write)) return errno;
  SpawnSetup setup;
  if (options.time_limit) setup.own_process_group();
  ::posix_spawn_file_actions_addopen(setup.actions(), 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(setup.actions(), capture_out ? out_write.get() : options.stdout_fd, 1);
  ::posix_spawn_file_actions_adddup2(setup.actions(), err_write.get(), 2);
  pid_t pid = 0;
  const int rc = setup.spawn(argv, child_environment(options.env), pid);
  // While the parent held a write end, its reads would never see the end of the output, so both
  // are closed before draining.
  out_write.reset();
  err_write.reset();
  if (rc != 0) return rc;

  // Drain both pipes as data comes so that neither can fill up and stall the child.
  result.out.clear();
  result.err.clear();
  result.timed_out = false;
  UniqueFd* pipes[2] = {&out_read, &err_read};
  std::string* sinks[2] = {&result.out, &result.err};
  char buf[65536];
  const auto deadline = std::chrono::steady_clock::now() + options.time_limit.value_or(std::chrono::seconds(0));
  while (out_read || err_read) {
    int wait_ms = -1;
    if (options.time_limit) {
      // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning with a zero timeout.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        // The whole group: a tool's own children go with it.
        ::kill(-pid, SIGKILL);
        result.timed_out = true;
        break;
      }
      wait_ms = static_cast<int>(left.count());
    }
    // poll ignores negative descriptors: a closed pipe drops out.
    pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wait ran out; the check at the top of the loop now sees the deadline passed.
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also sets revents, and the read then delivers what is left or reports the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of output or a real error closes this pipe, and the loop ends when both are closed.
        // An interrupted read leaves it open for the next round.
        pipes[i]->reset();
      }
    }
  }
  out_read.reset();
  err_read.reset();
  // Closed output does not mean the child is done: the limit holds until it ends.
  if (options.time_limit && !result.timed_out) {
    for (;;) {
      int status = 0;
      // waitpid has no timeout, so the child is polled every 10 ms until it ends or the deadline
      // passes.
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        result.status = exit_status(status);
        return 0;
      }
      if (done < 0 && errno != EINTR) break;
      // The child is not reaped yet, so its pid cannot have been reused and the group is still its
      // own.
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(-pid, SIGKILL);
        result.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Reached without a limit or after a kill; it also reaps the child, which would otherwise remain
  // a zombie.
  result.status = wait_for(pid);
  return 0;
}

std::string failure_detail(const Captured& run) {
  std::string detail = trim_white_space(utf8_lossy(run.err));
  // Standard error takes precedence; a silent child killed by signal 9 gives "terminated by signal
  // 9 (Killed)".
  if (detail.empty() && run.status.signaled) detail = signal_text(run.status.code);
  return detail;
}

std::string signal_text(int signal) {
  // Returns null for a number that is no known signal; the text then has the number alone.
  const char* name = ::sigdescr_np(signal);
  std::string text = "terminated by signal " + std::to_string(signal);
  if (name) text += std::string(" (") + name + ")";
  return text;
}

}  // namespace quillet::platform
