#include "file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "../base/unique_fd.h"

namespace quillet::framework {

namespace fs = std::filesystem;

namespace {

Failure os_failure(const char* what, const fs::path& path, int err) {
  return Failure{std::string(what) + ": " + path.string() + " \u2014 " + std::strerror(err) + " (os error " +
                 std::to_string(err) + ")"};
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Where an open descriptor really is, every link resolved.
std::optional<fs::path> real_path_of(int fd) {
  std::error_code ec;
  fs::path real = fs::read_symlink(fd_link(fd), ec);
  if (ec || real.empty() || real.native().front() != '/') return std::nullopt;
  return real;
}

// A new private sibling "<name>.XXXXXX" in the folder, for the replacement.
UniqueFd create_sibling(int folder, const std::string& name, std::string& sibling) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return UniqueFd();
    sibling = name + ".";
    for (unsigned char r : random) sibling += kChars[r % (sizeof kChars - 1)];
    UniqueFd fd(::openat(folder, sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return UniqueFd();
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file_in_scope(const FileScope& scope, const std::string& given) {
  auto checked = scope.check(given);
  if (!checked) return Failure{checked.error()};
  const fs::path& path = checked.value();
  // Found without opening it (no device or pipe wakes up), judged by its real
  // place, and only then opened for reading.
  UniqueFd found(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!found) return os_failure("failed to open file", path, errno);
  const auto real = real_path_of(found.get());
  if (!real || !scope.holds(*real)) return Failure{"forbidden path: " + given};
  UniqueFd fd(::open(fd_link(found.get()).c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) return os_failure("failed to open file", path, errno);

  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return os_failure("failed to read file", path, errno);
  if (S_ISDIR(st.st_mode)) return os_failure("failed to read file", path, EISDIR);
  std::vector<std::uint8_t> out;
  if (S_ISREG(st.st_mode)) out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    std::size_t room = out.capacity() - out.size();
    if (room > 0) {  // read straight into the reserved space
      std::size_t old = out.size();
      out.resize(out.capacity());
      ssize_t n = ::read(fd.get(), out.data() + old, room);
      if (n < 0 && errno == EINTR) { out.resize(old); continue; }
      if (n < 0) return os_failure("failed to read file", path, errno);
      out.resize(old + static_cast<std::size_t>(n));
      if (n == 0) break;
      continue;
    }
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure("failed to read file", path, errno);
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

Result<bool> write_file_in_scope(const FileScope& scope, const std::string& given, const std::uint8_t* data,
                                 std::size_t size) {
  auto checked = scope.check(given);
  if (!checked) return Failure{checked.error()};
  const fs::path& path = checked.value();
  const std::string name = path.filename().string();
  // Everything below happens relative to the folder judged here, so nothing on
  // the way can be swapped for a link afterwards.
  UniqueFd folder(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return os_failure("failed to open file", path, errno);
  const auto real_folder = real_path_of(folder.get());
  if (name.empty() || !real_folder || !scope.holds(*real_folder / name)) return Failure{"forbidden path: " + given};

  struct stat st {};
  bool exists = ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(st.st_mode)) return os_failure("failed to write file", path, EISDIR);

  if (exists && S_ISREG(st.st_mode)) {
    std::string sibling;
    UniqueFd tmp = create_sibling(folder.get(), name, sibling);
    if (tmp) {
      int err = 0;
      (void)::fchmod(tmp.get(), st.st_mode & 07777);  // keep the replaced file's mode
      bool ok = write_all(tmp.get(), data, size, err) && ::fsync(tmp.get()) == 0;
      if (ok && !tmp.close()) { ok = false; err = errno; }
      if (ok && ::renameat(folder.get(), sibling.c_str(), folder.get(), name.c_str()) == 0) return true;
      if (!err) err = errno;
      ::unlinkat(folder.get(), sibling.c_str(), 0);
      return os_failure("failed to write file", path, err);
    }
    // The folder takes no new files: write the file in place.
  }

  UniqueFd fd(::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return os_failure("failed to open file", path, errno);
  int err = 0;
  if (!write_all(fd.get(), data, size, err)) return os_failure("failed to write file", path, err);
  if (!fd.close()) return os_failure("failed to write file", path, errno);
  return true;
}

}  // namespace quillet::framework
