#include "temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillet::platform {
namespace {

std::string os_error(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

std::filesystem::path candidate() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat st{};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
      return std::filesystem::path(runtime) / "quillet";
  }
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return base / ("quillet-" + std::to_string(::getuid()));
}

}  // namespace

Result<std::filesystem::path> private_temp_dir() {
  const auto dir = candidate();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error(errno)};
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error(errno)};
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return Failure{"temp_dir_failed: " + dir.string() + " is not a private folder of this user"};
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error(errno)};
  return dir;
}

}  // namespace quillet::platform
