#pragma once
// Taking typed arguments out of a command's JSON object, with the bridge's
// argument-error texts:
//   invalid args `<key>` for command `<command>`: <reason>
// where the reason is "command <command> missing required key <key>" or the
// reader's own description of a value of the wrong type or range.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../base/result.h"

namespace quillet::framework::args {

// A value as the JSON reader names it in its errors: "null", "boolean `true`",
// "integer `-1`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const Json& value);

Result<std::string> text(const Json& args, const std::string& command, const std::string& key);
Result<std::optional<std::string>> optional_text(const Json& args, const std::string& command,
                                                 const std::string& key);
Result<std::optional<std::uint32_t>> optional_u32(const Json& args, const std::string& command,
                                                  const std::string& key);
// An array of integers 0-255 (a byte value is accepted as well).
Result<std::vector<std::uint8_t>> bytes(const Json& args, const std::string& command,
                                        const std::string& key);

}  // namespace quillet::framework::args
