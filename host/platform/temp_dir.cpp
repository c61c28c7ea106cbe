/*
 * Keeps a per-user folder for temporary files, creates files in it and resolves paths that claim
 * to lie inside it. The folder is chosen and checked anew on each use, so one that was removed is
 * made again. A lookup first compares the path as text with the folder's plain and canonical
 * names, then walks down from an open descriptor without following links. The caller gets the
 * parent's descriptor and the entry's name, so it can act relative to that folder even if the path
 * changes meanwhile.
 */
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
    // The runtime folder counts only when it is a directory owned by this user; otherwise the
    // system's temporary folder is used.
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
      return std::filesystem::path(runtime) / "quillet";
  }
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // The uid keeps users apart in a shared folder: uid 1000 gets "quillet-1000".
  return base / ("quillet-" + std::to_string(::getuid()));
}

// The path's components after lexical normalisation; nullopt for a relative
// path or a ".." that would climb above the root.
std::optional<std::vector<std::string>> normal_components(const std::string& path) {
  // Works on the text alone: "/tmp/a/../b//c" gives tmp, b, c. Links are not looked at here.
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

// Compares whole components, so "/tmp/quillet-10" is no prefix of "/tmp/quillet-1000".
bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  if (parts.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (parts[i] != prefix[i]) return false;
  return true;
}

// The folder, made ready; a failure is the bare detail ("<folder> — <error>"),
// for the caller to name.
Result<std::filesystem::path> ready_temp_dir() {
  const auto dir = candidate();
  const auto failed = [&dir](int err) { return Failure{about(dir.string(), os_error_text(err))}; };
  // An existing folder is fine at this point; the checks below decide whether it can be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return failed(errno);
  struct stat st{};
  // lstat looks at the entry itself, so a link planted under this name is seen as a link and
  // refused.
  if (::lstat(dir.c_str(), &st) != 0) return failed(errno);
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return Failure{dir.string() + " is not a private folder of this user"};
  // A folder with mode 0755 has 0055 left under the mask and is narrowed to 0700.
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return failed(errno);
  return dir;
}

}  // namespace

Result<std::filesystem::path> private_temp_dir() {
  auto dir = ready_temp_dir();
  if (!dir) return Failure{coded("temp_dir_failed", dir.error())};
  return dir;
}

long long epoch_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before 1970 gives 0 instead of a negative number.
  return ms < 0 ? 0 : static_cast<long long>(ms);
}

Result<TempFile> create_temp_file(const std::string& prefix, const std::string& extension) {
  auto dir = ready_temp_dir();  // the caller names a failure
  if (!dir) return Failure{dir.error()};
  long long ms = epoch_millis();
  // A name already taken moves on to the next millisecond: after "print_1000.pdf" comes
  // "print_1001.pdf".
  for (int attempt = 0; attempt < 10000; ++attempt, ++ms) {
    auto path = dir.value() / (prefix + "_" + std::to_string(ms) + "." + extension);
    // O_EXCL makes checking and creating one step, so an existing file is never opened or
    // overwritten.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd) return TempFile{std::move(path), std::move(fd)};
    if (errno != EEXIST) return Failure{os_error_text(errno)};
  }
  return Failure{os_error_text(EEXIST)};
}

TempLookup locate_temp_entry(const std::string& path, TempEntry& entry, int& err) {
  err = 0;
  auto dir = private_temp_dir();
  if (!dir) {
    // The folder's own failure text does not fit an errno, so this one code stands for it.
    err = EACCES;
    return TempLookup::Error;
  }
  const auto parts = normal_components(path);
  if (!parts) return TempLookup::Outside;
  std::error_code ec;
  // The folder may be reached through a link higher up, so callers may hold either spelling of its
  // path.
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

  UniqueFd fd(::open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    err = errno;
    return TempLookup::Error;
  }
  if (skip == parts->size()) {
    // The folder itself: held by its parent, named by its last component.
    UniqueFd parent(::open(real.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
      err = errno;
      return TempLookup::Error;
    }
    entry = TempEntry{std::move(parent), real.filename().string(), real};
    return TempLookup::Found;
  }
  auto normal = real;
  // Stops before the last component. For a/b/c below the folder it opens a and b and leaves c as
  // the name; Found therefore does not say that c exists.
  for (std::size_t i = skip; i + 1 < parts->size(); ++i) {
    const std::string& part = (*parts)[i];
    UniqueFd next(::openat(fd.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      // Saved because fstatat may overwrite errno. The open error alone does not tell a link from
      // a plain file, so the entry is examined: a link counts as outside, anything else as an
      // error.
      const int e = errno;
      struct stat st{};
      if (::fstatat(fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return TempLookup::Outside;
      err = e;
      return TempLookup::Error;
    }
    fd = std::move(next);
    normal /= part;
  }
  normal /= parts->back();
  entry = TempEntry{std::move(fd), parts->back(), normal};
  return TempLookup::Found;
}

}  // namespace quillet::platform
