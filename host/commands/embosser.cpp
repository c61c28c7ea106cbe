// Embossing: hand the bytes to the print tool through a temporary file, or write
// them straight to a parallel-port device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/io.h"
#include "base/unique_fd.h"
#include "commands.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "platform/tool_paths.h"

namespace quillet::commands {
// Only the shipped tool is started: the page names it, never another program.
CommandResult print_ibprint(std::vector<std::uint8_t> bytes, std::string ibprintPath, std::string embosserName,
                            std::optional<std::uint32_t> copies) {
  if (ibprintPath != platform::kPrintToolName) return Failure{coded("print_tool_refused", ibprintPath)};
  return run_print_tool(platform::bundled_print_tool().string(), std::move(bytes), std::move(embosserName), copies,
                        kPrintToolTimeLimit);
}

CommandResult run_print_tool(const std::string& tool, std::vector<std::uint8_t> bytes, std::string embosserName,
                             std::optional<std::uint32_t> copies, std::chrono::seconds time_limit) {
  auto file = platform::create_temp_file("braille", "txt");
  if (!file) return Failure{coded("temp_write_failed", file.error())};
  platform::TempFile temp = std::move(file).value();
  int err = write_all(temp.fd.get(), bytes.data(), bytes.size());
  if (!temp.fd.close() && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.path.c_str());
    return Failure{coded("temp_write_failed", write_error_text(err))};
  }

  std::vector<std::string> argv = {tool, "/F", temp.path.string(), "/E", embosserName, "/Q"};
  if (copies && *copies >= 2) {
    argv.push_back("/C");
    argv.push_back(std::to_string(*copies));
  }
  // The tool hands the file on before it ends (ours waits for CUPS to take it),
  // so its outcome is the print's, and the file is no longer needed after it.
  platform::Captured run;
  platform::RunOptions options;
  options.time_limit = time_limit;
  const int rc = platform::run_captured(argv, run, options);
  ::unlink(temp.path.c_str());
  if (rc != 0) return Failure{coded("ibprint_launch_failed", tool, platform::start_error_text(tool, rc))};
  // From here the tool ran: what failed is the print system's taking the job.
  if (run.timed_out)
    return Failure{coded("print_refused", "did not finish within " + std::to_string(time_limit.count()) + " s")};
  if (!run.status.success()) {
    std::string detail = platform::failure_detail(run);
    if (detail.empty()) detail = "exit status " + std::to_string(run.status.code);
    return Failure{coded("print_refused", detail)};
  }
  return Json(nullptr);
}

CommandResult print_lpt(std::vector<std::uint8_t> bytes, std::string port) {
  return print_lpt(std::move(bytes), std::move(port), platform::port_folders());
}

CommandResult print_lpt(std::vector<std::uint8_t> bytes, std::string port,
                        const std::vector<std::filesystem::path>& folders) {
  const auto found = platform::port_device_path(port, folders);
  if (!found) return Failure{coded("port_open_failed", port, os_error_text(ENODEV))};
  const std::string& device = *found;
  // Only character devices are opened: a regular file or a pipe named as a
  // port is refused before it is touched.
  struct stat st{};
  if (::stat(device.c_str(), &st) != 0)
    return Failure{coded("port_open_failed", device, os_error_text(errno))};
  if (!S_ISCHR(st.st_mode)) return Failure{coded("port_open_failed", device, os_error_text(ENODEV))};
  UniqueFd fd(::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) return Failure{coded("port_open_failed", device, os_error_text(errno))};
  if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode))
    return Failure{coded("port_open_failed", device, os_error_text(ENODEV))};
  const int err = write_all(fd.get(), bytes.data(), bytes.size());
  fd.reset();
  if (err != 0) return Failure{coded("port_write_failed", device, write_error_text(err))};
  return Json(nullptr);
}

CommandResult list_lpt_ports() {
  return Json(platform::parallel_ports(platform::port_folders()));
}

}  // namespace quillet::commands
