#include "ports.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace quillet::platform {

std::string port_device_path(const std::string& port) {
  if (port.size() > 3 && port.compare(0, 3, "LPT") == 0 &&
      std::all_of(port.begin() + 3, port.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const std::string digits = port.substr(3);
    if (digits.size() <= 6) {
      const long n = std::stol(digits);
      if (n >= 1) return "/dev/lp" + std::to_string(n - 1);
    }
  }
  if (port.rfind("/dev/", 0) == 0) return port;
  return "/dev/" + port;
}

std::vector<std::string> parallel_ports(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::string> ports;
  for (const auto& folder : folders) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() < 3 || name.compare(0, 2, "lp") != 0 || !std::isdigit(static_cast<unsigned char>(name[2])))
        continue;
      struct stat st{};
      if (::stat(it->path().c_str(), &st) == 0 && S_ISCHR(st.st_mode)) ports.push_back(it->path().string());
    }
  }
  if (ports.empty()) return {"LPT1", "LPT2"};
  std::stable_sort(ports.begin(), ports.end());
  return ports;
}

}  // namespace quillet::platform
