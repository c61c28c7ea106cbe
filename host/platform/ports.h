#pragma once
// Parallel ports on Linux: the lp character devices.
#include <filesystem>
#include <string>
#include <vector>

namespace quillet::platform {

// The device a port name opens: "LPTn" is /dev/lp(n-1), a /dev/ path stays as it
// is, any other name is looked for under /dev/.
std::string port_device_path(const std::string& port);

// Character devices named lp<digit>... in the given folders (links followed),
// sorted by their bytes; ["LPT1", "LPT2"] when there are none.
std::vector<std::string> parallel_ports(const std::vector<std::filesystem::path>& folders);

}  // namespace quillet::platform
