#include "tool_paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillet::platform {

std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

std::string resolve_program(const std::string& program, const std::filesystem::path& own_folder) {
  if (program.empty() || program.find('/') != std::string::npos || program == "." || program == ".." ||
      own_folder.empty())
    return program;
  const auto candidate = own_folder / program;
  struct stat st{};
  if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
    return candidate.string();
  return program;
}

}  // namespace quillet::platform
