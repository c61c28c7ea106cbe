#pragma once
// Parallel ports on Linux: the lp character devices.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {

// Where the host looks for parallel ports: /dev, then /dev/usb.
const std::vector<std::filesystem::path>& port_folders();

// The device a port name opens: "LPTn" (n >= 1) is lp(n-1) in the first folder,
// and a device path as the list gives it (<folder>/lp<digits>) stays as it is.
// Any other name is no port: nullopt.
std::optional<std::string> port_device_path(const std::string& port,
                                            const std::vector<std::filesystem::path>& folders);

// Character devices named lp<digits> in the given folders (links followed),
// sorted by their bytes; ["LPT1", "LPT2"] when there are none.
std::vector<std::string> parallel_ports(const std::vector<std::filesystem::path>& folders);

}  // namespace quillet::platform
