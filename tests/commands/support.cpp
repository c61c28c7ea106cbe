/*
 * Provides the tests' folders, files, scripts and waiting helpers, and the main function that runs
 * them. main creates one folder under /tmp and stores it in root(), on which the scratch and
 * runtime folders are built, so this has to happen before any test starts. A listener then points
 * XDG_RUNTIME_DIR at a new folder before each test, and main removes the whole tree at the end.
 */
#include "support.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/temp_dir.h"

namespace quillet::testing {
namespace {

// Empty until main assigns to it through the reference; a folder made before that would land in
// the current directory.
fs::path& root() {
  static fs::path r;
  return r;
}

}  // namespace

fs::path temp_folder() {
  auto dir = platform::private_temp_dir();
  if (!dir) throw std::runtime_error(dir.error());
  return dir.value();
}

fs::path scratch_folder() {
  // The counter is not reset between tests, so no two calls in one process share a folder.
  static int counter = 0;
  auto dir = root() / ("scratch" + std::to_string(++counter));
  fs::create_directories(dir);
  return dir;
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as "", just like an empty one, so whether it exists needs a
// check of its own.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_script(const fs::path& path, const std::string& body) {
  // write_file has closed the file when it returns, which matters because Linux refuses to run a
  // file that is still open for writing.
  write_file(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look counts a condition that came true during the final sleep.
  return condition();
}

CommandResult awaited(const std::function<void(std::function<void(CommandResult)>)>& start,
                      std::chrono::seconds limit) {
  // The callback shares ownership of the slot, so an answer that comes after the limit still has
  // somewhere to go.
  auto answer = std::make_shared<std::optional<CommandResult>>();
  start([answer](CommandResult r) { *answer = std::move(r); });
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!*answer && std::chrono::steady_clock::now() < end)
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!*answer) return Failure{"test: no answer in time"};
  return **answer;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = ::getenv(name)) {
    // Tells a variable set to empty text from one that was not set, which the destructor has to
    // remove again.
    had_ = true;
    old_ = old;
  }
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

}  // namespace quillet::testing

namespace {

// Every test gets its own runtime folder, so the commands' private temporary
// folder starts empty whether the tests run one per process or all in one.
class FreshTempFolder : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    static int counter = 0;
    const auto runtime = quillet::testing::root() / ("runtime" + std::to_string(++counter));
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp replaces the X's in place, so this has to be a writable array, and dir points into it.
  char pattern[] = "/tmp/quillet-commands-test-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (!dir) return 2;
  quillet::testing::root() = dir;
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTempFolder);
  const int rc = RUN_ALL_TESTS();
  // With an error code remove_all reports trouble without throwing, so a failed clean-up does not
  // replace the test result.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
