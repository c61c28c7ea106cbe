#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillet::framework {

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

Failure os_failure(const char* what, const std::filesystem::path& path, int err) {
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

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_failure("failed to open file", path, errno);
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

Result<bool> write_whole_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  struct stat st {};
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return os_failure("failed to write file", path, EISDIR);

  if (exists && S_ISREG(st.st_mode)) {
    std::string tmpl = path.string() + ".XXXXXX";
    Fd tmp(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (tmp.get() >= 0) {
      int err = 0;
      (void)::fchmod(tmp.get(), st.st_mode & 07777);  // keep the replaced file's mode
      bool ok = write_all(tmp.get(), data, size, err) && ::fsync(tmp.get()) == 0;
      if (ok && ::close(tmp.release()) != 0) { ok = false; err = errno; }
      if (ok && ::rename(tmpl.c_str(), path.c_str()) == 0) return true;
      if (!err) err = errno;
      ::unlink(tmpl.c_str());
      return os_failure("failed to write file", path, err);
    }
    // The folder takes no new files: write the file in place.
  }

  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return os_failure("failed to open file", path, errno);
  int err = 0;
  if (!write_all(fd.get(), data, size, err)) return os_failure("failed to write file", path, err);
  if (::close(fd.release()) != 0) return os_failure("failed to write file", path, errno);
  return true;
}

}  // namespace quillet::framework
