#pragma once
// What the OCR commands may start as Tesseract: the program found by its name
// on the search path, or the program file the user chose for it in a native
// dialog that the host shows. The choice is remembered across runs in a file
// of its own, apart from the files picked for the page. The page only names
// one of the two; any other program path is refused, so a script in the page
// can never start a program of its own.
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "framework/command_sets.h"
#include "framework/picked_files.h"

namespace quillet::commands {

class TesseractPrograms {
 public:
  // Remembers the choice in `file`, read here.
  explicit TesseractPrograms(std::filesystem::path file);

  // The program to start for the path the page names: the search path's
  // Tesseract for its bare name, the chosen program for its path. Else the
  // failure text ("tesseract_refused: " and the path).
  Result<std::string> program_for(const std::string& exePath) const;
  std::optional<std::string> chosen() const;
  // Takes `path` as the user's choice when it names a program file, and
  // writes it on a worker. Else the failure text.
  Result<std::string> choose(const std::string& path);
  // Waits for the last write (before the app ends).
  void flush() { store_.flush(); }

 private:
  framework::PickedFiles store_;
};

// The app's: remembered in its data folder. The first call reads the file, so
// it belongs on the start-up thread.
TesseractPrograms& tesseract_programs();

// "plugin:ocr|choose_tesseract": the native open dialog for the Tesseract
// program ({title, acceptLabel, cancelLabel} in the page's language); answers
// the chosen path, or null when cancelled.
framework::CommandSet ocr_program_commands();

}  // namespace quillet::commands
