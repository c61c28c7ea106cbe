// Embossing: hand the bytes to the print tool through a temporary file, or write
// them straight to a parallel-port device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands.h"
#include "platform/ports.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "platform/tool_paths.h"

namespace quillet::commands {
namespace {

// Writes everything; 0, or the errno of the failed write (-1 for a write that
// took nothing).
int write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return -1;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::string write_error_text(int err) {
  return err < 0 ? std::string("failed to write whole buffer") : os_error_text(err);
}

}  // namespace

CommandResult print_ibprint(std::vector<std::uint8_t> bytes, std::string ibprintPath, std::string embosserName,
                            std::optional<std::uint32_t> copies) {
  return print_ibprint(std::move(bytes), std::move(ibprintPath), std::move(embosserName), copies,
                       kPrintToolTimeLimit);
}

CommandResult print_ibprint(std::vector<std::uint8_t> bytes, std::string ibprintPath, std::string embosserName,
                            std::optional<std::uint32_t> copies, std::chrono::seconds time_limit) {
  auto file = platform::create_temp_file("braille", "txt");
  if (!file) return Failure{coded("temp_write_failed", file.error())};
  const auto& temp = file.value();
  int err = write_all(temp.fd, bytes);
  if (::close(temp.fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.path.c_str());
    return Failure{coded("temp_write_failed", write_error_text(err))};
  }

  // The default tool ("quillet-print") is installed beside the executable.
  const std::string program = platform::resolve_program(ibprintPath, platform::executable_folder());
  std::vector<std::string> argv = {program, "/F", temp.path.string(), "/E", embosserName, "/Q"};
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
  if (rc != 0)
    return Failure{coded("ibprint_launch_failed", ibprintPath, platform::start_error_text(ibprintPath, rc))};
  if (run.timed_out)
    return Failure{coded("ibprint_launch_failed", ibprintPath,
                                   "did not finish within " + std::to_string(time_limit.count()) + " s")};
  if (!run.status.success()) {
    std::string detail = platform::failure_detail(run);
    if (detail.empty()) detail = "exit status " + std::to_string(run.status.code);
    return Failure{coded("ibprint_launch_failed", ibprintPath, detail)};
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
  const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failure{coded("port_open_failed", device, os_error_text(errno))};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return Failure{coded("port_open_failed", device, os_error_text(ENODEV))};
  }
  const int err = write_all(fd, bytes);
  ::close(fd);
  if (err != 0) return Failure{coded("port_write_failed", device, write_error_text(err))};
  return Json(nullptr);
}

CommandResult list_lpt_ports() {
  return Json(platform::parallel_ports(platform::port_folders()));
}

}  // namespace quillet::commands
