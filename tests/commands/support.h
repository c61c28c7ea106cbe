#pragma once
// Shared pieces of the command tests: a private temporary folder per test
// process, scratch folders and small stand-in programs.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"

namespace quillet::testing {

namespace fs = std::filesystem;

// The private temporary folder the commands use in this test process.
fs::path temp_folder();

// A fresh folder outside the temporary folder, removed at exit.
fs::path scratch_folder();

void write_file(const fs::path& path, const std::string& content);
std::string read_file(const fs::path& path);
// A shell script marked executable.
void write_script(const fs::path& path, const std::string& body);

// Waits (up to a generous limit) until the condition holds; false if it never did.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20));

// Starts a command that answers through a callback, and runs the main
// context until it has answered (a failure text says when it did not).
CommandResult awaited(const std::function<void(std::function<void(CommandResult)>)>& start,
                      std::chrono::seconds limit = std::chrono::seconds(30));

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace quillet::testing
