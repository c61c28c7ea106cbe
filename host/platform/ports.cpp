/*
 * Maps port names to the kernel's lp devices and lists the devices present. Both directions share
 * one test for device names, so a path from the list is accepted again when the same folders are
 * passed.
 */
#include "ports.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace quillet::platform {

namespace {

bool all_digits(std::string_view s) {
  // The unsigned char parameter matters: isdigit is undefined for negative values.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "lp0", "lp12": the names the kernel gives parallel-port devices.
bool is_port_device_name(std::string_view name) { return name.substr(0, 2) == "lp" && all_digits(name.substr(2)); }

}  // namespace

const std::vector<std::filesystem::path>& port_folders() {
  static const std::vector<std::filesystem::path> folders = {"/dev", "/dev/usb"};
  return folders;
}

std::optional<std::string> port_device_path(const std::string& port,
                                            const std::vector<std::filesystem::path>& folders) {
  if (folders.empty()) return std::nullopt;
  // At most nine characters leave six digits after "LPT", so the conversion cannot overflow.
  if (port.rfind("LPT", 0) == 0 && all_digits(port.substr(3)) && port.size() <= 9) {
    const long n = std::stol(port.substr(3));
    // LPT ports count from 1 and devices from 0: "LPT1" opens lp0, while "LPT0" is no port.
    if (n >= 1) return (folders.front() / ("lp" + std::to_string(n - 1))).string();
    return std::nullopt;
  }
  // Compared as text, so nothing like ".." or a doubled slash gets through.
  for (const auto& folder : folders) {
    const std::string prefix = folder.string() + "/";
    if (port.rfind(prefix, 0) == 0 && is_port_device_name(std::string_view(port).substr(prefix.size()))) return port;
  }
  return std::nullopt;
}

std::vector<std::string> parallel_ports(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::string> ports;
  for (const auto& folder : folders) {
    std::error_code ec;
    // A folder that is missing or unreadable sets the error code and is passed over.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!is_port_device_name(it->path().filename().string())) continue;
      struct stat st{};
      if (::stat(it->path().c_str(), &st) == 0 && S_ISCHR(st.st_mode)) ports.push_back(it->path().string());
    }
  }
  if (ports.empty()) return {"LPT1", "LPT2"};
  // Byte order puts "/dev/lp10" before "/dev/lp2".
  std::stable_sort(ports.begin(), ports.end());
  return ports;
}

}  // namespace quillet::platform
