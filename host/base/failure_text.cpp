/*
 * Builds failure texts by plain concatenation; the three-part form joins subject and detail first
 * and then puts the code in front, so each separator is written in one place.
 */
#include "failure_text.h"

#include <cstring>

namespace quillet {

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r: thread-safe, may return a static string instead of buf.
  const char* message = ::strerror_r(err, buf, sizeof buf);
  // In the C locale ENOENT gives "No such file or directory (os error 2)".
  return std::string(message) + " (os error " + std::to_string(err) + ")";
}

std::string coded(std::string_view code, std::string_view detail) {
  std::string text(code);
  text += ": ";
  text += detail;
  return text;
}

std::string coded(std::string_view code, std::string_view subject, std::string_view detail) {
  return coded(code, about(subject, detail));
}

std::string about(std::string_view subject, std::string_view detail) {
  std::string text(subject);
  text += " \u2014 ";
  text += detail;
  return text;
}

}  // namespace quillet
