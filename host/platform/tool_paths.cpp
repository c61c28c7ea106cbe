/*
 * Locates programs in two ways: beside the running executable, through the /proc/self/exe link,
 * and on PATH through GLib, where an empty name or one with a slash gives nothing.
 */
#include "tool_paths.h"

#include <glib.h>

#include "../base/glib_owned.h"

namespace quillet::platform {

std::filesystem::path executable_folder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path bundled_print_tool() { return executable_folder() / kPrintToolName; }

std::optional<std::string> find_on_search_path(const std::string& name) {
  // g_find_program_in_path also takes paths; only a name is looked up here.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  // GLib hands over an allocated string or null, hence the owner and the copy below.
  GOwned<char> found(g_find_program_in_path(name.c_str()));
  if (!found) return std::nullopt;
  return std::string(found.get());
}

}  // namespace quillet::platform
