#pragma once
// The one builder of the host's failure texts: "code: detail", or
// "code: subject — detail" where a failure concerns a path or a device, the
// detail often being the system's error.
#include <string>
#include <string_view>

namespace quillet {

// "<system message> (os error N)". Thread-safe: commands build it on workers.
std::string os_error_text(int err);

// "code: detail".
std::string coded(std::string_view code, std::string_view detail);

// "code: subject — detail".
std::string coded(std::string_view code, std::string_view subject, std::string_view detail);

// "subject — detail", for a caller that puts its own code in front.
std::string about(std::string_view subject, std::string_view detail);

}  // namespace quillet
