#pragma once
// The nine native command bodies. Each takes its arguments in the dispatcher's
// order of extraction and answers a JSON value or a failure text. The dispatcher
// (dispatcher.cpp) validates arguments and picks the thread; these only do the work.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quillet::commands {

class TesseractPrograms;

// Long commands: run on a worker.
CommandResult print_lpt(std::vector<std::uint8_t> bytes, std::string port);
// The same with the folders that hold the port devices (tests use their own).
CommandResult print_lpt(std::vector<std::uint8_t> bytes, std::string port,
                        const std::vector<std::filesystem::path>& folders);
CommandResult scan_image();
// Starts the shipped print tool, the only one `ibprintPath` may name.
CommandResult print_ibprint(std::vector<std::uint8_t> bytes, std::string ibprintPath,
                            std::string embosserName, std::optional<std::uint32_t> copies);
// How long the print tool may take to hand the file on.
inline constexpr std::chrono::seconds kPrintToolTimeLimit{30};
// The print itself with a given tool program and time limit (tests give stand-ins).
CommandResult run_print_tool(const std::string& tool, std::vector<std::uint8_t> bytes, std::string embosserName,
                             std::optional<std::uint32_t> copies, std::chrono::seconds time_limit);
CommandResult ocr_tesseract(std::string exePath, std::string imagePath, std::string lang);
// The same with the programs it may start (tests give their own).
CommandResult ocr_tesseract(const TesseractPrograms& programs, std::string exePath, std::string imagePath,
                            std::string lang);

// Quick commands: run on the main thread.
CommandResult list_lpt_ports();
CommandResult remove_temp_file(std::string path);
CommandResult tesseract_available(std::string exePath);
CommandResult tesseract_available(const TesseractPrograms& programs, std::string exePath);

// Commands answered later on the main thread, without blocking it: the
// credential store may take long (a locked keyring's prompt) or never answer.
using Answer = std::function<void(CommandResult)>;
void assistant_get_key(std::string providerId, Answer answer);
void assistant_set_key(std::string providerId, std::optional<std::string> key, Answer answer);

}  // namespace quillet::commands
