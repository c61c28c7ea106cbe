/*
 * Decides which program an OCR command may start and keeps the user's choice in a file below the
 * user data folder. A requested path passes only as the fixed bare name, which is looked up on the
 * search path, or when it equals the stored choice. That choice comes from the native file dialog:
 * its callback checks the picked path, stores it and answers the page with it. One shared instance
 * serves the dialog and the later lookups.
 */
#include "tesseract_program.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "../../config/app_config.h"
#include "framework/engine.h"
#include "platform/text.h"
#include "platform/tool_paths.h"

namespace quillet::commands {

namespace fs = std::filesystem;

namespace {

// Beside the picked files, in the app's data folder.
constexpr const char* kChoiceFileName = "tesseract-program";

}  // namespace

TesseractPrograms::TesseractPrograms(fs::path file) : store_(std::move(file), 1) {
  store_.load([](const framework::PickedFile&) { return true; });
}

std::optional<std::string> TesseractPrograms::chosen() const {
  const auto list = store_.list();
  if (list.empty()) return std::nullopt;
  return list.front().path.string();
}

Result<std::string> TesseractPrograms::program_for(const std::string& exePath) const {
  if (exePath == platform::kTesseractName) {
    if (auto found = platform::find_on_search_path(exePath)) return *found;
    return Failure{coded("tesseract_start_failed", exePath, platform::start_error_text(exePath, ENOENT))};
  }
  // With no choice stored the comparison is false. It compares exact text, so another spelling of
  // the same file is refused: /opt/./ocr does not match a stored /opt/ocr.
  if (!exePath.empty() && exePath == chosen()) return exePath;
  return Failure{coded("tesseract_refused", exePath)};
}

Result<std::string> TesseractPrograms::choose(const std::string& path) {
  struct stat st{};
  // The execute check alone would pass a folder, where that permission means searching it, hence
  // the test for a regular file. stat follows links, so a link to a program is accepted.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
    return Failure{coded("tesseract_not_program", path)};
  std::error_code ec;
  const fs::path real = fs::canonical(path, ec);
  // When canonical fails, the picked path stands in for the resolved one.
  store_.remember({framework::PickedFile{path, ec ? fs::path(path) : real}});
  // A path the store cannot keep (not plain, or not UTF-8) is not taken either.
  if (chosen() != path) return Failure{coded("tesseract_not_program", path)};
  return path;
}

TesseractPrograms& tesseract_programs() {
  static TesseractPrograms programs(fs::path(g_get_user_data_dir()) / config::kDataFolder / kChoiceFileName);
  return programs;
}

namespace {

void choose_tesseract(framework::ArgReader& a, framework::Reply reply, framework::Services& s) {
  if (!s.engine) return reply(Failure{"no window to show a dialog on"});
  framework::FileDialogRequest request;
  request.title = a.text_setting("title", "Tesseract");
  request.accept_label = a.text_setting("acceptLabel", "");
  request.cancel_label = a.text_setting("cancelLabel", "");
  const auto current = tesseract_programs().chosen();
  const auto found = platform::find_on_search_path(platform::kTesseractName);
  // The dialog opens in the folder of the current choice, else of the program on the search path,
  // else in /usr/bin; a choice of /opt/ocr/tesseract opens /opt/ocr.
  const fs::path near = current ? fs::path(*current) : found ? fs::path(*found) : fs::path("/usr/bin/tesseract");
  request.folder = near.parent_path().string();
  // The callback holds its own copy of reply, since it may run after this function has returned.
  s.engine->show_file_dialog(std::move(request), [reply](std::vector<std::string> paths) {
    if (paths.empty()) return reply(Json(nullptr));  // cancelled
    auto chosen = tesseract_programs().choose(paths.front());
    if (!chosen) return reply(Failure{chosen.error()});
    reply(Json(chosen.value()));
  });
}

}  // namespace

framework::CommandSet ocr_program_commands() {
  framework::CommandSet set{"ocr", {}};
  set.commands.emplace_back("choose_tesseract", choose_tesseract);
  return set;
}

}  // namespace quillet::commands
