/*
 * Writes a buffer to a descriptor until nothing is left or a write fails, and turns that outcome
 * into text.
 */
#include "io.h"

#include <unistd.h>

#include <cerrno>

#include "failure_text.h"

namespace quillet {

int write_all(int fd, const void* data, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, next, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero return sets no errno and could repeat forever, so it ends the loop with its own
    // negative value.
    if (n == 0) return kWroteNothing;
    next += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::string write_error_text(int err) {
  return err == kWroteNothing ? std::string("failed to write whole buffer") : os_error_text(err);
}

}  // namespace quillet
