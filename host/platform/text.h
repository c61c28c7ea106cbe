#pragma once
// Text helpers shared by the command bodies: why a program did not start, and
// the decoding of program output. Failure texts are built by base/failure_text.h.
#include <string>
#include <string_view>

#include "../base/failure_text.h"

namespace quillet::platform {

// Why a program could not be started: "program not found" when a bare name was
// not found on the search path, else the system error.
std::string start_error_text(std::string_view program, int err);

// Bytes as UTF-8 text, each byte that is not part of a valid character (a NUL
// too) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The text without Unicode white space at either end (the text must be UTF-8).
std::string trim_white_space(std::string_view text);

}  // namespace quillet::platform
