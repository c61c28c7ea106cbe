#include "temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "text.h"

namespace quillet::platform {
namespace {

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

// The path's components after lexical normalisation; nullopt for a relative
// path or a ".." that would climb above the root.
std::optional<std::vector<std::string>> normal_components(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  if (parts.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (parts[i] != prefix[i]) return false;
  return true;
}

}  // namespace

struct TempEntryAccess {
  static void set(TempEntry& e, int fd, std::string name, std::filesystem::path path) {
    if (e.parent_fd_ >= 0) ::close(e.parent_fd_);
    e.parent_fd_ = fd;
    e.name_ = std::move(name);
    e.path_ = std::move(path);
  }
};

TempEntry::TempEntry(TempEntry&& other) noexcept
    : parent_fd_(other.parent_fd_), name_(std::move(other.name_)), path_(std::move(other.path_)) {
  other.parent_fd_ = -1;
}

TempEntry& TempEntry::operator=(TempEntry&& other) noexcept {
  if (this != &other) {
    if (parent_fd_ >= 0) ::close(parent_fd_);
    parent_fd_ = other.parent_fd_;
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    other.parent_fd_ = -1;
  }
  return *this;
}

TempEntry::~TempEntry() {
  if (parent_fd_ >= 0) ::close(parent_fd_);
}

Result<std::filesystem::path> private_temp_dir() {
  const auto dir = candidate();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error_text(errno)};
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error_text(errno)};
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return Failure{"temp_dir_failed: " + dir.string() + " is not a private folder of this user"};
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return Failure{"temp_dir_failed: " + dir.string() + " \u2014 " + os_error_text(errno)};
  return dir;
}

long long epoch_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<long long>(ms);
}

Result<TempFile> create_temp_file(const std::string& prefix, const std::string& extension) {
  auto dir = private_temp_dir();
  if (!dir) {
    // Drop the folder's own code: the caller names the failure.
    const std::string& text = dir.error();
    const auto colon = text.find(": ");
    return Failure{colon == std::string::npos ? text : text.substr(colon + 2)};
  }
  long long ms = epoch_millis();
  for (int attempt = 0; attempt < 10000; ++attempt, ++ms) {
    auto path = dir.value() / (prefix + "_" + std::to_string(ms) + "." + extension);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile{std::move(path), fd};
    if (errno != EEXIST) return Failure{os_error_text(errno)};
  }
  return Failure{os_error_text(EEXIST)};
}

TempLookup locate_temp_entry(const std::string& path, TempEntry& entry, int& err) {
  err = 0;
  auto dir = private_temp_dir();
  if (!dir) {
    err = EACCES;
    return TempLookup::Error;
  }
  const auto parts = normal_components(path);
  if (!parts) return TempLookup::Outside;
  std::error_code ec;
  const auto real = std::filesystem::canonical(dir.value(), ec);
  if (ec) {
    err = ec.value();
    return TempLookup::Error;
  }
  const auto own = normal_components(dir.value().string());
  const auto real_parts = normal_components(real.string());
  std::size_t skip = 0;
  if (own && starts_with(*parts, *own)) {
    skip = own->size();
  } else if (real_parts && starts_with(*parts, *real_parts)) {
    skip = real_parts->size();
  } else {
    return TempLookup::Outside;
  }

  int fd = ::open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return TempLookup::Error;
  }
  if (skip == parts->size()) {
    // The folder itself: held by its parent, named by its last component.
    ::close(fd);
    const int parent = ::open(real.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
      err = errno;
      return TempLookup::Error;
    }
    TempEntryAccess::set(entry, parent, real.filename().string(), real);
    return TempLookup::Found;
  }
  auto normal = real;
  for (std::size_t i = skip; i + 1 < parts->size(); ++i) {
    const std::string& part = (*parts)[i];
    const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int e = errno;
      struct stat st{};
      const bool link = ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      ::close(fd);
      if (link) return TempLookup::Outside;
      err = e;
      return TempLookup::Error;
    }
    ::close(fd);
    fd = next;
    normal /= part;
  }
  normal /= parts->back();
  TempEntryAccess::set(entry, fd, parts->back(), normal);
  return TempLookup::Found;
}

}  // namespace quillet::platform
