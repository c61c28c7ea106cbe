#pragma once
// Text helpers shared by the command bodies: the host's failure-text form and
// the decoding of program output.
#include <string>
#include <string_view>

namespace quillet::platform {

// "<system message> (os error N)", the host's form of an operating-system error.
std::string os_error_text(int err);

// "code: detail".
std::string coded(std::string_view code, std::string_view detail);

// "code: subject — detail", for a failure about a program path or a device.
std::string coded(std::string_view code, std::string_view subject, std::string_view detail);

// Why a program could not be started: "program not found" when a bare name was
// not found on the search path, else the system error.
std::string start_error_text(std::string_view program, int err);

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The text without Unicode white space at either end (the text must be UTF-8).
std::string trim_white_space(std::string_view text);

}  // namespace quillet::platform
