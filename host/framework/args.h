#pragma once
// The one reader of a command's arguments, for the native commands and the
// command sets alike. It takes them out of the command's JSON object in the
// order the command names them, with the bridge's argument-error texts:
//   invalid args `<key>` for command `<command>`: <reason>
// where the reason is "command <command> missing required key <key>" or the
// reader's own description of a value of the wrong type or range. The first
// such error is the command's failure; reads after it give empty values, so a
// command reads everything and then asks once:
//
//   ArgReader a(args, "print_lpt");
//   auto bytes = a.bytes("bytes");
//   auto port = a.text("port");
//   if (!a) return a.failure();
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../base/result.h"

namespace quillet::framework {

// A value as the reader names it in its errors: "null", "boolean `true`",
// "integer `-1`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const Json& value);

class ArgReader {
 public:
  // Reads from `args`; byte values are moved out of it, not copied.
  ArgReader(Json& args, std::string command);

  explicit operator bool() const { return !failure_; }
  Failure failure() const { return failure_.value_or(Failure{}); }

  // Required arguments.
  std::string text(const std::string& key);
  std::int64_t integer(const std::string& key);
  std::vector<std::string> texts(const std::string& key);
  // An array of integers 0-255, or a byte value.
  std::vector<std::uint8_t> bytes(const std::string& key);

  // Optional arguments: missing or null is absent.
  std::optional<std::string> optional_text(const std::string& key);
  std::optional<std::uint32_t> optional_u32(const std::string& key);

  // Settings with a default, which also stands for a value of another type.
  std::string text_setting(const std::string& key, const std::string& fallback) const;
  bool flag_setting(const std::string& key) const;  // true only for JSON true
  // A structured setting as it is, or null when missing.
  const Json* setting(const std::string& key) const;
  // The whole object, for a command set that reads its own requests (HTTP).
  const Json& all() const { return args_; }

 private:
  Json* find(const std::string& key) const;
  // Takes the required value, or records why it is missing; null once failed.
  Json* require(const std::string& key);
  void fail(const std::string& key, const std::string& reason);

  Json& args_;
  std::string command_;
  std::optional<Failure> failure_;
};

}  // namespace quillet::framework
