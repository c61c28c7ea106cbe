// Scanning through SANE's scanimage, OCR through Tesseract, and removal of the
// temporary files they leave.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "commands.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text.h"
#include "tesseract_program.h"

namespace quillet::commands {
namespace {

constexpr const char* kScanner = "scanimage";
// scanimage exits with the SANE status; SANE_STATUS_CANCELLED is 2.
constexpr int kScanCancelled = 2;

std::string scan_mime_type(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "image/bmp";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  return "image/bmp";
}

}  // namespace

CommandResult scan_image() {
  auto file = platform::create_temp_file("braille_scan", "img.png");
  if (!file) return Failure{coded("scan_failed", file.error())};
  platform::TempFile image = std::move(file).value();
  const auto& path = image.path;
  platform::Captured run;
  platform::RunOptions options;
  options.stdout_fd = image.fd.get();
  const int rc = platform::run_captured({kScanner, "--format=png"}, run, options);
  image.fd.reset();

  if (rc != 0) {
    ::unlink(path.c_str());
    return Failure{coded("powershell_start_failed", kScanner, platform::start_error_text(kScanner, rc))};
  }
  if (!run.status.success()) {
    // A cancelled or failed scan leaves nothing behind.
    ::unlink(path.c_str());
    if (!run.status.signaled && run.status.code == kScanCancelled) return Json(nullptr);
    return Failure{coded("scan_failed", platform::failure_detail(run))};
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    ::unlink(path.c_str());
    return Failure{coded("scan_no_file", "")};
  }
  Json answer = Json::object();
  answer["path"] = path.string();
  answer["mime"] = scan_mime_type(path.string());
  return answer;
}

CommandResult ocr_tesseract(std::string exePath, std::string imagePath, std::string lang) {
  return ocr_tesseract(tesseract_programs(), std::move(exePath), std::move(imagePath), std::move(lang));
}

CommandResult ocr_tesseract(const TesseractPrograms& programs, std::string exePath, std::string imagePath,
                            std::string lang) {
  platform::TempEntry image;
  int err = 0;
  struct stat st{};
  if (platform::locate_temp_entry(imagePath, image, err) != platform::TempLookup::Found ||
      ::fstatat(image.parent.get(), image.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return Failure{"OCR input must be a temp file"};

  // The image is ours from here on: it goes whatever happens.
  const auto remove_image = [&image] { ::unlinkat(image.parent.get(), image.name.c_str(), 0); };
  const auto program = programs.program_for(exePath);
  if (!program) {
    remove_image();
    return Failure{program.error()};
  }
  platform::Captured run;
  platform::RunOptions options;
  // One thread: Tesseract's OpenMP threads spin on a busy machine, taking
  // several times the CPU and often far longer than one thread does.
  options.env = {{"OMP_THREAD_LIMIT", "1"}};
  const int rc = platform::run_captured({program.value(), image.path.string(), "stdout", "-l", lang, "--psm", "3"},
                                        run, options);
  remove_image();

  if (rc != 0)
    return Failure{coded("tesseract_start_failed", exePath, platform::start_error_text(exePath, rc))};
  if (!run.status.success()) return Failure{coded("tesseract_failed", platform::failure_detail(run))};
  Json answer = Json::object();
  answer["text"] = platform::utf8_lossy(run.out);
  return answer;
}

// True when the path names what `ocr_tesseract` would start, and that is there.
CommandResult tesseract_available(std::string exePath) {
  return tesseract_available(tesseract_programs(), std::move(exePath));
}

CommandResult tesseract_available(const TesseractPrograms& programs, std::string exePath) {
  const auto program = programs.program_for(exePath);
  struct stat st{};
  return Json(program.ok() && ::stat(program.value().c_str(), &st) == 0 && S_ISREG(st.st_mode));
}

CommandResult remove_temp_file(std::string path) {
  platform::TempEntry entry;
  int err = 0;
  switch (platform::locate_temp_entry(path, entry, err)) {
    case platform::TempLookup::Outside:
      return Failure{"Not a temp file"};
    case platform::TempLookup::Error:
      return Failure{os_error_text(err)};
    case platform::TempLookup::Found:
      break;
  }
  // unlink never removes a folder: the temporary folder itself fails here.
  if (::unlinkat(entry.parent.get(), entry.name.c_str(), 0) != 0) return Failure{os_error_text(errno)};
  return Json(nullptr);
}

}  // namespace quillet::commands
