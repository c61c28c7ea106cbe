#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "../base/failure_text.h"
#include "../base/io.h"
#include "../base/unique_fd.h"

namespace quillet::framework {

namespace fs = std::filesystem;

namespace {

// Built on workers: the system's text through the thread-safe builder.
Failure os_failure(const char* what, const fs::path& path, int err) {
  return Failure{coded(what, path.string(), os_error_text(err))};
}

Failure write_failure(const fs::path& path, int err) {
  return Failure{coded(kFileWriteFailed, path.string(), write_error_text(err))};
}

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Where an open descriptor really is, every link resolved.
std::optional<fs::path> real_path_of(int fd) {
  std::error_code ec;
  fs::path real = fs::read_symlink(fd_link(fd), ec);
  if (ec || real.empty() || real.native().front() != '/') return std::nullopt;
  return real;
}

// A save writes into an unnamed file of the folder and links it into place when
// it is complete. Where the file system has no unnamed files it writes a named
// sibling "<name>.quillet-XXXXXX" instead; a save holds a lock on its file while
// it runs, so a sibling nobody holds is debris of a save that was killed.
constexpr std::string_view kSiblingMark = ".quillet-";
constexpr std::size_t kSiblingRandom = 6;

bool is_sibling_of(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + kSiblingMark.size() + kSiblingRandom || entry.substr(0, name.size()) != name ||
      entry.substr(name.size(), kSiblingMark.size()) != kSiblingMark)
    return false;
  const auto random = entry.substr(name.size() + kSiblingMark.size());
  return std::all_of(random.begin(), random.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string sibling_name(const std::string& name) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[kSiblingRandom] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  std::string sibling = name + std::string(kSiblingMark);
  for (unsigned char r : random) sibling += kChars[r % (sizeof kChars - 1)];
  return sibling;
}

void remove_stale_siblings(int folder, const std::string& name) {
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing.get()), ::closedir);
  if (!dir) return;
  listing.release();  // the DIR owns it now
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir.get()))
    if (is_sibling_of(entry->d_name, name)) stale.emplace_back(entry->d_name);
  for (const auto& sibling : stale) {
    UniqueFd fd(::openat(folder, sibling.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(folder, sibling.c_str(), 0);
  }
}

// A new private file to write the save into: unnamed where the file system
// allows it (`sibling` stays empty), else a named sibling.
UniqueFd create_replacement(int folder, const std::string& name, std::string& sibling) {
  sibling.clear();
  UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (!fd) {
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
      sibling = sibling_name(name);
      if (sibling.empty()) break;
      fd.reset(::openat(folder, sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (!fd && errno != EEXIST) break;
    }
    if (!fd) sibling.clear();
  }
  if (fd) ::flock(fd.get(), LOCK_EX);
  return fd;
}

// Puts the finished replacement in place of `name` in one step. An unnamed file
// is linked under a sibling name first when a file is to be replaced.
bool put_in_place(int folder, const std::string& name, int fd, std::string& sibling) {
  if (sibling.empty()) {
    if (::linkat(AT_FDCWD, fd_link(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    for (int attempt = 0; attempt < 100 && sibling.empty(); ++attempt) {
      sibling = sibling_name(name);
      if (sibling.empty()) return false;
      if (::linkat(AT_FDCWD, fd_link(fd).c_str(), folder, sibling.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST) {
          sibling.clear();
          return false;
        }
        sibling.clear();
      }
    }
    if (sibling.empty()) return false;
  }
  return ::renameat(folder, sibling.c_str(), folder, name.c_str()) == 0;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file_in_scope(const FileScope& scope, const std::string& given,
                                                     std::size_t max_bytes) {
  auto checked = scope.check_now(given);
  if (!checked) return Failure{checked.error()};
  const fs::path& path = checked.value();
  // Found without opening it (no device or pipe wakes up), judged by its real
  // place and its kind, and only then opened for reading.
  UniqueFd found(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!found) return os_failure(kFileOpenFailed, path, errno);
  const auto real = real_path_of(found.get());
  if (!real || !scope.holds(*real)) return Failure{forbidden_path_text(given)};
  struct stat st {};
  if (::fstat(found.get(), &st) != 0) return os_failure(kFileReadFailed, path, errno);
  if (!S_ISREG(st.st_mode)) return Failure{coded(kNotARegularFile, path.string())};
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return Failure{coded(kFileTooLarge, path.string())};
  // Non-blocking all the same: what is opened must not wait for anyone.
  UniqueFd fd(::open(fd_link(found.get()).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return os_failure(kFileOpenFailed, path, errno);

  // The size is a hint: a file may grow while it is read, and some (those of
  // /proc) tell none. One byte past the limit tells it is too large.
  std::vector<std::uint8_t> out(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), max_bytes) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (got > max_bytes) return Failure{coded(kFileTooLarge, path.string())};
      out.resize(std::min(max_bytes + 1, std::max(out.size() * 2, out.size() + (std::size_t{1} << 16))));
    }
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure(kFileReadFailed, path, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) return Failure{coded(kFileTooLarge, path.string())};
  out.resize(got);
  return out;
}

namespace {

// The process's umask, read without setting it (umask() would change it for
// every thread for a moment). Unknown: as strict as can be.
mode_t current_umask() {
  UniqueFd fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  char text[4096];
  ssize_t got = fd ? ::read(fd.get(), text, sizeof text - 1) : -1;
  if (got <= 0) return 077;
  const std::string_view status(text, static_cast<std::size_t>(got));
  const auto at = status.find("\nUmask:\t");
  if (at == std::string_view::npos) return 077;
  mode_t mask = 0;
  for (std::size_t i = at + 8; i < status.size() && status[i] >= '0' && status[i] <= '7'; ++i)
    mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(status[i] - '0'));
  return mask & 0777;
}

// How a file is written: a user's file keeps the permission bits of the one it
// replaces and is only ever put in place of a regular file the user may write;
// the app's own file gets its mode every time and replaces whatever stands in
// its place.
struct WriteMode {
  mode_t new_file;
  bool own = false;
};

// Whether the user has made the file read-only (or it is not theirs to write).
// The super-user may write anything, so for it the mode alone tells.
bool read_only(int folder, const std::string& name, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return true;
  return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EPERM || errno == EROFS);
}

// Writes `name` in the open folder, an existing file replaced in one step.
// `path` names the file in failure texts.
Result<bool> write_in_folder(int folder, const fs::path& path, const std::string& name, const std::uint8_t* data,
                             std::size_t size, WriteMode mode) {
  struct stat st {};
  const bool exists = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Failure{coded(kNotARegularFile, path.string())};
  if (exists && !mode.own) {
    if (!S_ISREG(st.st_mode)) return Failure{coded(kNotARegularFile, path.string())};
    if (read_only(folder, name, st)) return Failure{coded(kFileReadOnly, path.string())};
  }

  remove_stale_siblings(folder, name);
  std::string sibling;
  if (UniqueFd tmp = create_replacement(folder, name, sibling); tmp) {
    // The replacement is made private and opened up only to the mode it is
    // to have; the kernel does not apply the umask to an unnamed file everywhere.
    // Set-user-id, set-group-id and sticky bits are not carried over.
    const bool keep = exists && S_ISREG(st.st_mode) && !mode.own;
    (void)::fchmod(tmp.get(), keep ? st.st_mode & 0777 : mode.new_file);
    int err = write_all(tmp.get(), data, size);
    const bool ok = err == 0 && ::fsync(tmp.get()) == 0 && put_in_place(folder, name, tmp.get(), sibling);
    if (!ok && err == 0) err = errno;
    tmp.reset();  // after the fsync a close has nothing left to report
    if (ok) {
      // The new name itself is made durable too.
      if (UniqueFd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
      return true;
    }
    if (!sibling.empty()) ::unlinkat(folder, sibling.c_str(), 0);
    return write_failure(path, err);
  }

  // The folder takes no new files: write the file in place. Never waiting on
  // a pipe, and writing nothing into what is no longer a regular file.
  UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                       mode.new_file));
  if (!fd) return os_failure(kFileOpenFailed, path, errno);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return os_failure(kFileOpenFailed, path, errno);
  if (!S_ISREG(opened.st_mode)) return Failure{coded(kNotARegularFile, path.string())};
  if (::ftruncate(fd.get(), 0) != 0) return write_failure(path, errno);
  if (const int err = write_all(fd.get(), data, size); err != 0) return write_failure(path, err);
  if (!fd.close()) return write_failure(path, errno);
  return true;
}

}  // namespace

Result<bool> write_file_in_scope(const FileScope& scope, const std::string& given, const std::uint8_t* data,
                                 std::size_t size) {
  auto checked = scope.check_now(given);
  if (!checked) return Failure{checked.error()};
  const fs::path& path = checked.value();
  std::string name = path.filename().string();
  // Everything below happens relative to the folder judged here, so nothing on
  // the way can be swapped for a link afterwards.
  UniqueFd folder(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return os_failure(kFileOpenFailed, path, errno);
  const auto real_folder = real_path_of(folder.get());
  if (name.empty() || !real_folder) return Failure{forbidden_path_text(given)};
  fs::path real = *real_folder / name;
  // A link the user picked is saved through: its target is replaced in the
  // target's own folder, and the link stays. The target is judged, not the link.
  struct stat st {};
  if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const fs::path target = fs::canonical(real, ec);
    if (ec) return os_failure(kFileOpenFailed, path, ec.value());
    folder.reset(::open(target.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return os_failure(kFileOpenFailed, path, errno);
    if (real_path_of(folder.get()) != target.parent_path()) return Failure{forbidden_path_text(given)};
    real = target;
    name = target.filename().string();
  }
  if (!scope.holds(real)) return Failure{forbidden_path_text(given)};
  // A file the user picked gets the usual mode, so a colleague or a print
  // server can read an export; the app's temporary files stay private.
  const mode_t new_file = scope.in_temp(real) ? 0600 : 0666 & ~current_umask();
  return write_in_folder(folder.get(), path, name, data, size, WriteMode{new_file});
}

Result<bool> write_private_file(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  const std::string name = path.filename().string();
  UniqueFd folder(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (name.empty() || !folder) return os_failure(kFileOpenFailed, path, name.empty() ? EISDIR : errno);
  return write_in_folder(folder.get(), path, name, data, size, WriteMode{0600, true});
}

}  // namespace quillet::framework
