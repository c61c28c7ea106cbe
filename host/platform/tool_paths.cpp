#include "tool_paths.h"

#include <filesystem>

namespace quillet::platform {

std::string default_print_tool_path() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "quillet-print";
  return (self.parent_path() / "quillet-print").string();
}

}  // namespace quillet::platform
