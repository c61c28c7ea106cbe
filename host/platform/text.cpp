/*
 * Turns an errno or raw program output into readable text. White space is recognised by code
 * point, so trimming decodes UTF-8 and cuts only between whole characters. The decoder does not
 * check its input, so output that may not be UTF-8 goes through utf8_lossy first.
 */
#include "text.h"

#include <glib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quillet::platform {

std::string start_error_text(std::string_view program, int err) {
  // A program given with a slash, such as "/opt/x", keeps the system error, since no search was
  // made for it.
  if (err == ENOENT && program.find('/') == std::string_view::npos) return "program not found";
  return os_error_text(err);
}

std::string utf8_lossy(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The explicit length makes GLib replace NUL bytes too, so building the string from a C pointer
  // does not cut it short.
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

namespace {

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Decodes the code point starting at i of valid UTF-8; returns its length.
std::size_t decode_at(std::string_view t, std::size_t i, std::uint32_t& cp) {
  const auto c = static_cast<unsigned char>(t[i]);
  std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A character cut off by the end of the text counts as one byte, which keeps t[i + k] in range.
  if (i + len > t.size()) len = 1;
  // For E2 80 83, len is 3 and the mask 0x0F leaves 2; the loop then gives 0x80 and 0x2003, a
  // white space character.
  cp = len == 1 ? c : c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
  return len;
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::uint32_t cp = 0;
    const std::size_t len = decode_at(text, begin, cp);
    if (!is_white_space(cp)) break;
    begin += len;
  }
  // Scan forward to find where the trailing run of white space starts.
  std::size_t end = begin, i = begin;
  // The end moves only past visible characters, so "a b  " keeps its inner blank, and text of
  // nothing but blanks gives an empty string.
  while (i < text.size()) {
    std::uint32_t cp = 0;
    const std::size_t len = decode_at(text, i, cp);
    i += len;
    if (!is_white_space(cp)) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace quillet::platform
